#pragma once

// The icons are compiled into a static library, whose resource object the
// linker keeps only when something refers to it: the icon code calls this
// before it looks a picture up.
void initIconResources();
