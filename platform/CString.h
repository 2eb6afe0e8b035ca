// The program's string type: UTF-8 text (or any bytes a file name may hold), never re-encoded.
#pragma once

#include "WinTypes.h"

#include <cstddef>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    // A null pointer becomes the empty string, since a std::string cannot be built from one;
    // assignment, += and == treat null the same way.
    CString(const char* text) : m_text(text ? text : "") {}
    CString(std::string text) : m_text(std::move(text)) {}
    CString(std::string_view text) : m_text(text) {}

    // Counts bytes, not characters: "não" has length 4 in UTF-8.
    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    // The pointer holds until the string is changed or destroyed.
    const char* GetString() const { return m_text.c_str(); }
    operator const char*() const { return m_text.c_str(); }

    const std::string& Str() const { return m_text; }
    std::string_view View() const { return m_text; }

    CString& operator=(const char* text)
    {
        m_text = text ? text : "";
        return *this;
    }
    CString& operator+=(const CString& other)
    {
        m_text += other.m_text;
        return *this;
    }
    CString& operator+=(const char* text)
    {
        m_text += text ? text : "";
        return *this;
    }
    CString& operator+=(char c)
    {
        m_text += c;
        return *this;
    }

    // left is taken by value, so the append works on a copy and the caller's operand stays as it
    // was.
    friend CString operator+(CString left, const CString& right) { return left += right; }
    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    // Besides accepting null, this overload keeps a comparison with a literal from being ambiguous
    // between converting the literal to CString and converting the CString to a pointer.
    friend bool operator==(const CString& a, const char* b) { return a.m_text == (b ? b : ""); }

private:
    std::string m_text;
};
