list(APPEND ORVO_CORE_SOURCES
  update/InstallerDigest.cpp update/InstallerDigest.h
  update/InstallerDownload.cpp update/InstallerDownload.h
  update/InstallerLaunch.cpp update/InstallerLaunch.h
  update/UpdateFailure.h
  update/UpdateOffer.cpp update/UpdateOffer.h)
list(APPEND ORVO_UI_SOURCES
  update/ShellUpdateStep.cpp update/ShellUpdateStep.h
  update/UpdatePrompt.cpp update/UpdatePrompt.h
  update/UpdateScreen.cpp update/UpdateScreen.h)
list(APPEND ORVO_QML_FILES
  update/ShellUpdates.qml
  update/UpdatePromptView.qml
  update/UpdateScreenView.qml)
