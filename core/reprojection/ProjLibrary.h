// PROJ, loaded when a job first asks for another CRS: the programs otherwise keep PROJ and the
// libraries behind it out of the process, so that a plain conversion starts as fast as ever.
#pragma once

#include <proj.h>

namespace pardovex {

// The functions of PROJ the reprojection calls, as pointers into the loaded library.
struct ProjLibrary {
#define PARDOVEX_PROJ_FUNCTION(name) decltype(&::name) name = nullptr;
#include "reprojection/ProjFunctions.inc"
#undef PARDOVEX_PROJ_FUNCTION
};

// The library, loaded on the first call; nullptr when it cannot be loaded or lacks a function.
const ProjLibrary* LoadProj();

// A PROJ context without network access (no grids fetched), released with the object.
class ProjContext {
public:
    explicit ProjContext(const ProjLibrary& proj);
    ~ProjContext();
    ProjContext(const ProjContext&) = delete;
    ProjContext& operator=(const ProjContext&) = delete;
    PJ_CONTEXT* Get() const { return m_context; }

private:
    const ProjLibrary& m_proj;
    PJ_CONTEXT* m_context;
};

// A PROJ object, destroyed with the holder.
class ProjObject {
public:
    ProjObject() = default;
    ProjObject(const ProjLibrary* proj, PJ* object) : m_proj(proj), m_object(object) {}
    ~ProjObject() { Reset(); }
    ProjObject(ProjObject&& other) noexcept : m_proj(other.m_proj), m_object(other.m_object)
    {
        other.m_object = nullptr;
    }
    ProjObject& operator=(ProjObject&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_proj = other.m_proj;
            m_object = other.m_object;
            other.m_object = nullptr;
        }
        return *this;
    }
    PJ* Get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    void Reset()
    {
        if (m_object)
            m_proj->proj_destroy(m_object);
        m_object = nullptr;
    }

private:
    const ProjLibrary* m_proj = nullptr;
    PJ* m_object = nullptr;
};

} // namespace pardovex
