#include "encodeqi.h"

#include "diagnostics.h"
#include "quilldata.h"
#include "undoredo.h"

EncodeQI::EncodeQI(QuillData *document, QuillItem *item, UndoRedo *unit)
    : Action(unit)
    , m_document(document)
    , m_item(item)
{
    m_kind = ActionKind::EncodeQI;
    pointerAssert(document, 14019, "EncodeCLVI1");
    pointerAssert(item, 14020, "EncodeCLVI2");
    touch(item);
    // The document, the theme and the result.
    m_size += 9;
}

void EncodeQI::runUnrecorded(bool (QuillData::*operation)(QuillItem *))
{
    if (!m_document)
        return;
    UndoRedo *unit = m_document->undoRedo();
    const bool wasRecording = unit && unit->isEnabled();
    if (unit)
        unit->setEnabled(false);
    m_result = (m_document->*operation)(m_item.get());
    if (unit)
        unit->setEnabled(wasRecording);
    noteTouched(m_item.get(), {m_item.get()});
}

void EncodeQI::encode()
{
    runUnrecorded(&QuillData::closeCodedBranch);
}

void EncodeQI::decode()
{
    runUnrecorded(&QuillData::openCodedBranch);
}

void EncodeQI::undo()
{
    decode();
}

void EncodeQI::redo()
{
    encode();
}

DecodeQI::DecodeQI(QuillData *document, QuillItem *item, UndoRedo *unit)
    : EncodeQI(document, item, unit)
{
}

void DecodeQI::undo()
{
    encode();
}

void DecodeQI::redo()
{
    decode();
}
