// Feeds every file named on the command line to the reader's fuzz entry, as
// the fuzzer would, so that the normal build runs the seed corpus, and checks
// that each input leaves no document behind.

#include "fuzz_reader.h"

#include "action.h"
#include "documenthost.h"
#include "quilldata.h"

#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s file...\n", argv[0]);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        const QByteArray bytes = file.readAll();
        std::printf("%s: %d bytes\n", argv[i], int(bytes.size()));
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
        // Each input frees what it made: a document left behind would slow every later one down.
        const int left = documentHostObject()->findChildren<QuillData *>(QString(), Qt::FindDirectChildrenOnly).size();
        if (left != 0 || Action::liveCount() != 0) {
            std::fprintf(stderr, "%s left %d documents and %d undo actions behind\n", argv[i], left,
                         Action::liveCount());
            return 1;
        }
    }
    return 0;
}
