#pragma once

// The key commands of the text editors, the table editors, the Leaf window
// and timing, registered once at start-up before any editor exists.

void registerPlainEditKeyActions();
void registerRichEditKeyActions();
void registerBaseTableKeyActions();
void registerTableKeyActions();
void registerLeafKeyActions();
void registerTimingKeyActions();
