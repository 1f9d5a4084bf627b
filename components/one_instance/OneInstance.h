// TOneInstance: a non-visual component that keeps a second copy of the
// program from running.
//
// When it has been read from a stored form, it creates (or opens) a named
// system object called after the application title. If the object already
// existed, another copy holds it; if none could be had at all, the guard
// plays safe. In both cases an active guard asks the application to
// terminate. The object is kept for the guard's whole life, so the name
// marks this copy for as long as it runs.
//
// A second copy that ends itself first asks the copy holding the name to
// bring its window forward; the holder answers such calls for as long as it
// runs.
#pragma once

#include <memory>

#include "forms/Classes.h"
#include "platform/Platform.h"

namespace components {

class TOneInstance : public forms::TComponent {
public:
    // Object names take at most this many characters of the title.
    static constexpr std::size_t kMaxNameLength = 256;

    // Active from the start; no object is created here. A guard created by
    // code, never read from a stored form, therefore checks nothing.
    explicit TOneInstance(forms::TComponent* AOwner);
    // The object goes with the guard, and with it this copy's claim on the
    // name.
    ~TOneInstance() override = default;

    // Whether a detected second copy ends itself. Only its value when the
    // check runs counts.
    bool Active() const { return active_; }
    void SetActive(bool value) { active_ = value; }

    // The check, once the stored form (this guard's Active included) has
    // been read.
    void Loaded() override;

private:
    bool active_ = true;
    std::unique_ptr<platform::NamedObject> instanceObject_;
    bool objectTaken_ = false;
};

}  // namespace components
