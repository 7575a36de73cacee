// Without libFuzzer: runs every file of the folders (or the files) given on the command line once.
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

// Whichever fuzz target is linked beside this main supplies the definition.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

int main(int argc, char *argv[])
{
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        QStringList files;
        // Anything that is not a folder, even a path that does not exist, counts as a file and
        // fails at the open below.
        if (QFileInfo(path).isDir()) {
            QDirIterator entries(path, QDir::Files, QDirIterator::Subdirectories);
            while (entries.hasNext())
                files.append(entries.next());
        } else {
            files.append(path);
        }
        for (const QString &file : files) {
            QFile input(file);
            if (!input.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
                return 1;
            }
            const QByteArray bytes = input.readAll();
            // The result is not read: a target reports a broken rule by aborting, which ends the
            // whole run at that file.
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size()));
            ++inputs;
        }
    }
    std::printf("%d inputs replayed\n", inputs);
    // No arguments or only empty folders give 0 inputs and status 1, so a run that tested nothing
    // cannot pass.
    return inputs > 0 ? 0 : 1;
}
