#include "dirdialog.h"
#include "qmrapplication.h"
#include "quillhall.h"
#include "reminder.h"
#include "startup.h"

int main(int argc, char **argv)
{
    QMRApplication::setMainWindowFactory(&Quillhall::create);
    DirDialog::installAsDirTreeQuestion();
    // Every document gets its reminders from the reminder library.
    installReminderFactory();
    return runProgram(argc, argv);
}
