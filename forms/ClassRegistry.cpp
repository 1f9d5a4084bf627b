/*
 * Keeps component classes by name, each with a base class name and named property setters, and
 * converts values read from a stored form into booleans, integers, strings, names and colours.
 * Global builds the registry on first use, filled by RegisterStandardClasses. FindProperty and
 * InheritsFrom walk from a class up through its base names, so a property registered on a base is
 * found for every class below it. The value helpers throw EReadError naming the kind found when a
 * value has the wrong kind.
 */
#include "ClassRegistry.h"

namespace forms {

TClassRegistry& TClassRegistry::Global()
{
    // Built once on first call; the heap object is never destroyed at exit, so it stays usable
    // from other objects' destructors.
    static TClassRegistry* registry = [] {
        auto* r = new TClassRegistry;
        RegisterStandardClasses(*r);
        return r;
    }();
    return *registry;
}

void TClassRegistry::Register(TComponentClass componentClass)
{
    // The name is copied before the move; registering a name again replaces the earlier class.
    std::string name = componentClass.name;
    classes_[name] = std::move(componentClass);
}

const TComponentClass* TClassRegistry::Find(std::string_view name) const
{
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : &it->second;
}

const TPropertySetter* TClassRegistry::FindProperty(std::string_view className, std::string_view property) const
{
    // A class and its bases; the walk is bounded in case of a cycle.
    const TComponentClass* c = Find(className);
    // An unknown class or an empty or unknown base name ends the walk with null; 64 steps bound a
    // cycle of base names.
    for (int depth = 0; c && depth < 64; ++depth) {
        auto it = c->properties.find(property);
        if (it != c->properties.end()) return &it->second;
        c = c->base.empty() ? nullptr : Find(c->base);
    }
    return nullptr;
}

bool TClassRegistry::InheritsFrom(std::string_view className, std::string_view baseName) const
{
    const TComponentClass* c = Find(className);
    for (int depth = 0; c && depth < 64; ++depth) {
        // A class counts as inheriting from itself.
        if (c->name == baseName) return true;
        c = c->base.empty() ? nullptr : Find(c->base);
    }
    return false;
}

bool BoolValue(const TPropertyValue& value)
{
    if (value.kind == TPropertyValue::Kind::Identifier) {
        // Only these two identifiers, spelt exactly so, are booleans; anything else throws.
        if (value.text == "True") return true;
        if (value.text == "False") return false;
    }
    throw EReadError(std::string("True or False expected, found a ") + value.KindName());
}

int IntValue(const TPropertyValue& value)
{
    if (value.kind != TPropertyValue::Kind::Integer)
        throw EReadError(std::string("an integer expected, found a ") + value.KindName());
    // The stored integer must fit a 32-bit int: 3000000000, for example, is rejected.
    if (value.integer < INT32_MIN || value.integer > INT32_MAX) throw EReadError("integer out of range");
    return static_cast<int>(value.integer);
}

const std::string& StringValue(const TPropertyValue& value)
{
    if (value.kind != TPropertyValue::Kind::String)
        throw EReadError(std::string("a string expected, found a ") + value.KindName());
    return value.text;
}

const std::string& IdentValue(const TPropertyValue& value)
{
    if (value.kind != TPropertyValue::Kind::Identifier)
        throw EReadError(std::string("a name expected, found a ") + value.KindName());
    return value.text;
}

TColor ColorValue(const TPropertyValue& value)
{
    // An integer is the colour's value as it stands; an identifier goes to EnumValue with the
    // colour names below.
    if (value.kind == TPropertyValue::Kind::Integer) return static_cast<TColor>(value.integer);
    return EnumValue<TColor>(value, {{"clBlack", clBlack},
                                     {"clMaroon", clMaroon},
                                     {"clGreen", clGreen},
                                     {"clNavy", clNavy},
                                     {"clGray", clGray},
                                     {"clSilver", clSilver},
                                     {"clRed", clRed},
                                     {"clLime", clLime},
                                     {"clBlue", clBlue},
                                     {"clYellow", clYellow},
                                     {"clFuchsia", clFuchsia},
                                     {"clAqua", clAqua},
                                     {"clWhite", clWhite},
                                     {"clNone", clNone},
                                     {"clBtnFace", clBtnFace},
                                     {"clBtnShadow", clBtnShadow},
                                     {"clBtnHighlight", clBtnHighlight},
                                     {"clWindow", clWindow},
                                     {"clWindowText", clWindowText},
                                     {"clGrayText", clGrayText}});
}

}  // namespace forms
