#pragma once

// The editors' implementation of what the infrastructure uses of them: the
// log window's rich editor, the information dialogs' plain editor, the HTML
// optimiser and the editors' conversions. The application installs it with
// setEditorServices(textEditorServices()). Pictures are left to the built-in
// services.

class EditorServices;

EditorServices *textEditorServices();
