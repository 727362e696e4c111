#include "qmrapplication.h"

#include <cstdio>

int main(int argc, char **argv)
{
    QMRApplication app(argc, argv);
    std::fputs("Quillmere cannot be started yet: its main window is not built.\n", stderr);
    return 1;
}
