#pragma once

// The main of a test that runs under the real application object, which
// serves the lower layers as it does in the program.

#include "qmrapplication.h"
#include "qmrtest.h"

#define QMR_APPLICATION_TEST_MAIN(TestObject)                       \
    int main(int argc, char **argv)                                 \
    {                                                               \
        QmrTest::prepareProcess();                                  \
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);      \
        QMRApplication app(argc, argv);                             \
        QmrTest::Environment environment;                           \
        setApplicationServices(&app);                               \
        TestObject tc;                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                  \
        return QTest::qExec(&tc, argc, argv);                       \
    }
