#include "dirdialog.h"
#include "qmrapplication.h"
#include "quillhall.h"
#include "startup.h"

int main(int argc, char **argv)
{
    QMRApplication::setMainWindowFactory(&Quillhall::create);
    DirDialog::installAsDirTreeQuestion();
    return runProgram(argc, argv);
}
