// The classes a stored form description may name: for each, how to create
// one and how to set each of its stored properties. A class inherits the
// properties of the class it names as its base. Each component library
// registers its own classes (the form library's are there from the start):
//
//   forms::TClassBuilder<TImageButton>("TImageButton", "TGraphicControl")
//       .Creatable()
//       .Bool("Checked", &TImageButton::SetChecked)
//       .Picture("Image.Resource", &TImageButton::Image)
//       .Register();
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "Classes.h"
#include "FormReader.h"
#include "FormText.h"
#include "Graphics.h"
#include "SysUtils.h"

namespace forms {

// Sets one stored property on a component of the class it was registered
// for; throws EReadError for a value it cannot take.
using TPropertySetter = std::function<void(TComponent& instance, const TPropertyValue& value, TReader& reader)>;

struct TComponentClass {
    std::string name;
    std::string base;  // empty for the root of the hierarchy
    // Null for classes that a description cannot create (abstract bases,
    // forms, which exist before their description is read).
    std::function<TComponent*(TComponent* owner)> create;
    std::map<std::string, TPropertySetter, std::less<>> properties;
};

class TClassRegistry {
public:
    // The program's registry, holding the form library's own classes.
    static TClassRegistry& Global();

    // Adds a class, or replaces the one of the same name.
    void Register(TComponentClass componentClass);
    const TComponentClass* Find(std::string_view name) const;
    // The setter of `property` on `className` or on one of its bases.
    const TPropertySetter* FindProperty(std::string_view className, std::string_view property) const;
    bool InheritsFrom(std::string_view className, std::string_view baseName) const;

private:
    std::map<std::string, TComponentClass, std::less<>> classes_;
};

// The form library's classes: TComponent, TControl, TWinControl,
// TGraphicControl, TForm, TImage, TLabel.
void RegisterStandardClasses(TClassRegistry& registry);

// Value conversions for setters; each throws EReadError naming what it
// wanted.
bool BoolValue(const TPropertyValue& value);
int IntValue(const TPropertyValue& value);
const std::string& StringValue(const TPropertyValue& value);
const std::string& IdentValue(const TPropertyValue& value);
// One of the named values in `table`.
template <class E>
E EnumValue(const TPropertyValue& value, std::initializer_list<std::pair<const char*, E>> table);
// A colour: a name (clWhite, clBtnFace, ...) or a number.
TColor ColorValue(const TPropertyValue& value);

template <class T>
class TClassBuilder {
public:
    TClassBuilder(std::string name, std::string base)
    {
        class_.name = std::move(name);
        class_.base = std::move(base);
    }

    TClassBuilder& Creatable()
    {
        class_.create = [](TComponent* owner) -> TComponent* { return new T(owner); };
        return *this;
    }

    TClassBuilder& Property(const std::string& name, std::function<void(T&, const TPropertyValue&, TReader&)> setter)
    {
        class_.properties[name] = [name, setter, className = class_.name](
                                      TComponent& instance, const TPropertyValue& value, TReader& reader) {
            T* typed = dynamic_cast<T*>(&instance);
            if (!typed) throw EReadError("Property " + name + " belongs to " + className);
            setter(*typed, value, reader);
        };
        return *this;
    }

    template <class Setter>
    TClassBuilder& Bool(const std::string& name, Setter setter)
    {
        return Property(name,
                        [setter](T& t, const TPropertyValue& v, TReader&) { std::invoke(setter, t, BoolValue(v)); });
    }
    template <class Setter>
    TClassBuilder& Int(const std::string& name, Setter setter)
    {
        return Property(name,
                        [setter](T& t, const TPropertyValue& v, TReader&) { std::invoke(setter, t, IntValue(v)); });
    }
    template <class Setter>
    TClassBuilder& String(const std::string& name, Setter setter)
    {
        return Property(name,
                        [setter](T& t, const TPropertyValue& v, TReader&) { std::invoke(setter, t, StringValue(v)); });
    }
    // A picture read from the resource the value names, loaded straight into
    // the picture object (no property setter of the owner runs).
    template <class Getter>
    TClassBuilder& Picture(const std::string& name, Getter getter);
    // An event bound by handler name through the form's handler table;
    // `member` points at the event field (of the class or of a base).
    template <class Member>
    TClassBuilder& Event(const std::string& name, Member member);
    // Accepted and left without effect (design-time values).
    TClassBuilder& Ignored(const std::string& name)
    {
        return Property(name, [](T&, const TPropertyValue&, TReader&) {});
    }

    void Register(TClassRegistry& registry = TClassRegistry::Global()) { registry.Register(std::move(class_)); }

private:
    TComponentClass class_;
};

template <class E>
E EnumValue(const TPropertyValue& value, std::initializer_list<std::pair<const char*, E>> table)
{
    const std::string& name = IdentValue(value);
    for (const auto& [text, e] : table)
        if (name == text) return e;
    throw EReadError("Unknown value '" + name + "'");
}

template <class T>
template <class Getter>
TClassBuilder<T>& TClassBuilder<T>::Picture(const std::string& name, Getter getter)
{
    return Property(name, [getter](T& t, const TPropertyValue& v, TReader& reader) {
        reader.LoadPicture(std::invoke(getter, t), StringValue(v));
    });
}

template <class T>
template <class Member>
TClassBuilder<T>& TClassBuilder<T>::Event(const std::string& name, Member member)
{
    return Property(name, [member, name](T& t, const TPropertyValue& v, TReader& reader) {
        auto& field = t.*member;
        using EventType = std::remove_cvref_t<decltype(field)>;
        field = reader.Handler<EventType>(IdentValue(v), name);
    });
}

}  // namespace forms
