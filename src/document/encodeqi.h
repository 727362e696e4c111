#pragma once

// The undo actions of encrypting and decrypting a branch. Their redo runs the
// operation once with recording off; encryption and decryption then clear the
// history, so these actions are never undone in practice.

#include "action.h"

class EncodeQI : public Action
{
public:
    EncodeQI(QuillData *document, QuillItem *item, UndoRedo *unit);
    void undo() override;
    void redo() override;
    // What the operation of the last undo or redo returned.
    bool result() const { return m_result; }

protected:
    void encode();
    void decode();

private:
    // Runs the operation with the recording of the document's unit off.
    void runUnrecorded(bool (QuillData::*operation)(QuillItem *));

    QuillData *m_document;
    ThemeRef m_item;
    bool m_result = false;
};

class DecodeQI : public EncodeQI
{
public:
    DecodeQI(QuillData *document, QuillItem *item, UndoRedo *unit);
    void undo() override;
    void redo() override;
};
