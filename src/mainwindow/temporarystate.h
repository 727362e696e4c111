#pragma once

// A state that holds for as long as the object lives and is then put back as
// it was, however the scope ends: a flag of the window or of the document
// around one operation.

#include <functional>
#include <utility>

class TemporaryState
{
public:
    TemporaryState(bool current, std::function<void(bool)> set, bool value = true)
        : m_set(std::move(set))
        , m_was(current)
    {
        m_set(value);
    }
    // A plain flag.
    explicit TemporaryState(bool &flag, bool value = true)
        : TemporaryState(flag, [&flag](bool on) { flag = on; }, value)
    {
    }
    ~TemporaryState() { m_set(m_was); }
    TemporaryState(const TemporaryState &) = delete;
    TemporaryState &operator=(const TemporaryState &) = delete;

private:
    std::function<void(bool)> m_set;
    bool m_was;
};
