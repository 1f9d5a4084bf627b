// TOneInstance: a non-visual component that keeps a second copy of the
// program from running.
//
// When it has been read from a stored form, it creates (or opens) a named
// system object called after the brand and the application title. If the
// object already existed, another copy of the same brand holds it, and an
// active guard asks the application to terminate. The object is kept for the
// guard's whole life, so the name marks this copy for as long as it runs.
//
// The brand's id leads the name: launchers made for different servers are
// different programs, which a player may well run side by side.
//
// When the system gives no object at all, the guard lets the copy run: a
// launcher that may run twice does less harm than one that silently never
// starts.
//
// A second copy that ends itself first asks the copy holding the name to
// bring its window forward; the holder answers such calls for as long as it
// runs.
#pragma once

#include <memory>
#include <string>

#include "forms/Classes.h"
#include "platform/Platform.h"

namespace components {

class TOneInstance : public forms::TComponent {
public:
    // Object names take at most this many characters (Windows allows a few
    // more; the brand's id at their start always fits).
    static constexpr std::size_t kMaxNameLength = 256;

    // The object's name for `brandId` and `title`: the id, one blank, the
    // title, cut to kMaxNameLength.
    static std::string ObjectName(const std::string& brandId, const std::string& title);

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

    // The brand whose copies keep each other out: the build's own brand
    // unless set otherwise before the check.
    const std::string& BrandId() const { return brandId_; }
    void SetBrandId(const std::string& value) { brandId_ = value; }

    // The check, once the stored form (this guard's Active included) has
    // been read.
    void Loaded() override;

private:
    bool active_ = true;
    std::string brandId_;
    std::unique_ptr<platform::NamedObject> instanceObject_;
    bool objectTaken_ = false;
};

}  // namespace components
