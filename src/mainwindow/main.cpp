#include <cstdio>

int main()
{
    // Said before any Qt application exists, so that it works without a display.
    std::fputs("Quillmere cannot be opened yet: its main window is not built.\n"
               "What can be tried now:\n"
               "  sh tools/test.sh                                  every test of the document and its file\n"
               "  build/bench/bench_datafile                        load and save 100,000 themes\n"
               "  build/bench/bench_datafile notes.qmr [out.txt]    load a data file, write its only-text export\n",
               stdout);
    return 0;
}
