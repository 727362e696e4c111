#pragma once

#include "applicationservices.h"

#include <QApplication>
#include <QDateTime>

#include <memory>

class LocalSettingsDataFile;

// The application object: names the settings store, serves the lower layers
// (reports, System log, interface scale) and will own the main windows.
class QMRApplication : public QApplication, public ApplicationServices
{
    Q_OBJECT
public:
    QMRApplication(int &argc, char **argv);
    ~QMRApplication() override;

    QString messageContext(const QWidget *widget) const override;
    void syslogAppend(const QString &line) override;
    double faceRate() const override;

    // Registers every command of the program with its default keys, names the
    // key groups and applies the stored shortcuts: the keys part of start-up.
    static void initKeyActions();

    // The moment of the last System-log message; the reader compares it around a load.
    QDateTime lastSyslogTime() const { return m_lastSyslogTime; }

    // Pixels; measured by the rich editor wrapper, read by the paragraph builder.
    int defaultParagraphMargin = 12;

private:
    QDateTime m_lastSyslogTime;
    // The portable settings store reads and writes "settings.qmr" through it.
    std::unique_ptr<LocalSettingsDataFile> m_localSettingsFile;
};

// The running application object, or null before it exists and after it is gone.
QMRApplication *qmrApp();
