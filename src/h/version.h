#pragma once

// The release this build is; the update check compares it with the published one.
#define QMR_VERSION_MAJOR 4
#define QMR_VERSION_MINOR 0
#define QMR_VERSION_PATCH 0
#define QMR_VERSION_TEXT "4.0.0"

// The update check reads the published copy of this file: the quoted release
// and beta number of the two lines below, and the "#endif" that shows the
// copy arrived whole.
#ifndef QMR_RELEASE_H
#define QMR_RELEASE_H
#define RELEASE_VERSION "4.0"
#define RELEASE_VER_BETA "1"
#endif
