#pragma once

#include "applicationservices.h"

// A main window as the lower layers see it, with a data file of the test's choice.
struct FakeMainWindow : MainWindowHost
{
    QString dataFilePath() const override { return path; }
    QString path;
};
