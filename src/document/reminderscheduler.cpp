/*
 * Holds one process-wide factory and makes schedulers through it; installing an empty function
 * brings back the state in which creation returns null.
 */
#include "reminderscheduler.h"

#include <utility>

namespace {

ReminderSchedulerFactory &installedFactory()
{
    // Constructed at the first call, so it exists even when another file's static initialiser
    // installs a factory.
    static ReminderSchedulerFactory factory;
    return factory;
}

} // namespace

ReminderScheduler::~ReminderScheduler() = default;

void ReminderScheduler::setLogModal(bool) {}

void setReminderSchedulerFactory(ReminderSchedulerFactory factory)
{
    installedFactory() = std::move(factory);
}

std::unique_ptr<ReminderScheduler> createReminderScheduler(QWidget *mainWindow, Settings *settings,
                                                           ReminderScheduler *master)
{
    const ReminderSchedulerFactory &factory = installedFactory();
    return factory ? factory(mainWindow, settings, master) : nullptr;
}
