#pragma once

#include "net/Failure.h"

// A failure of the update with its own message for the viewer. After one of these the installer
// that was downloaded (if any) can no longer be trusted. Every other failure (the network, the
// file system, the process start) gets the one general message below.
class UpdateFailure : public Failure
{
public:
    using Failure::Failure;
};

namespace UpdateText {
inline constexpr char missingDigest[] = "Falta a verificação de segurança da atualização no painel.";
inline constexpr char httpsRequired[] = "A atualização precisa de uma ligação HTTPS.";
inline constexpr char badRedirect[] = "Redirecionamento inválido.";
inline constexpr char notAvailable[] = "O instalador não está disponível. Tenta novamente.";
inline constexpr char tooLarge[] = "Instalador demasiado grande.";
inline constexpr char incomplete[] = "A descarga ficou incompleta. Tenta novamente.";
inline constexpr char digestMismatch[] = "O instalador não passou a verificação. Não foi aberto; tenta novamente.";
inline constexpr char notWindowsInstaller[] = "O ficheiro recebido não é um instalador Windows.";
inline constexpr char changedOnDisk[] = "O instalador foi alterado. Descarrega novamente a atualização.";
inline constexpr char general[] = "Não foi possível atualizar. Verifica a ligação e tenta novamente.";
} // namespace UpdateText
