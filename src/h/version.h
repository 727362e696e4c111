#pragma once

// The release this build is; the update check compares it with the published one.
#define QMR_VERSION_MAJOR 4
#define QMR_VERSION_MINOR 0
#define QMR_VERSION_PATCH 0
#define QMR_VERSION_TEXT "4.0.0"
