// Reads a stored window description into a form: creates the components it
// lists (owned by the form, controls placed on their enclosing control), sets
// their stored properties in order, binds events to the form's handlers and
// the form's fields to the components, loads pictures through a resolver, and
// then gives every component its Loaded notification in creation order.
//
//   TfrmMain::TfrmMain(TComponent* owner) : TForm(owner)
//   {
//       forms::TFormBindings bindings;
//       bindings.Field("btnPlay", btnPlay);
//       bindings.Handler<forms::TNotifyEvent>("btnPlayClick", [this](forms::TObject* s) { btnPlayClick(s); });
//       forms::ReadForm(*this, description, bindings, ui::FindResource);
//   }
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Classes.h"
#include "SysUtils.h"

namespace forms {

class TForm;
class TPicture;
class TClassRegistry;

// The bytes of a built-in file by its name; empty when there is none.
using TResourceResolver = std::function<std::span<const std::uint8_t>(std::string_view name)>;

// What the form class offers the reader: its handlers by name and its
// component fields by name.
class TFormBindings {
public:
    // A handler the description may bind to an event of the type `Event`
    // (TNotifyEvent, TMouseEvent, TKeyPressEvent, ...).
    template <class Event, class Function>
    void Handler(const std::string& name, Function&& function)
    {
        handlers_[name] = Event(std::forward<Function>(function));
    }

    // A field that receives the component of that name once it is created;
    // a component of another class is an error.
    template <class T>
    void Field(const std::string& name, T*& field)
    {
        fields_[name] = [&field](TComponent* component) {
            T* typed = dynamic_cast<T*>(component);
            if (!typed) return false;
            field = typed;
            return true;
        };
    }

    const std::any* FindHandler(const std::string& name) const;
    // Assigns the field of `name`, if the form has one; false for a
    // component of the wrong class.
    bool AssignField(const std::string& name, TComponent* component) const;

private:
    std::map<std::string, std::any, std::less<>> handlers_;
    std::map<std::string, std::function<bool(TComponent*)>, std::less<>> fields_;
};

// The state of one reading, handed to the property setters.
class TReader {
public:
    TReader(const TFormBindings& bindings, TResourceResolver resolver)
        : bindings_(bindings), resolver_(std::move(resolver))
    {
    }

    // The handler bound to `name`, for the event property `eventName`.
    template <class Event>
    Event Handler(const std::string& name, const std::string& eventName) const
    {
        const std::any* handler = bindings_.FindHandler(name);
        if (!handler) throw EReadError("The form has no handler '" + name + "' for " + eventName);
        const Event* typed = std::any_cast<Event>(handler);
        if (!typed) throw EReadError("Handler '" + name + "' does not fit the event " + eventName);
        return *typed;
    }

    // Loads the resource `name` into `picture`.
    void LoadPicture(TPicture& picture, const std::string& name) const;

private:
    const TFormBindings& bindings_;
    TResourceResolver resolver_;
};

// Reads `description` into `form` (see above). The root object's own
// properties go to the form; a component of a class that the registry does
// not know, a property that its class does not have, a value of the wrong
// kind, an unbound handler or a missing picture throws EReadError naming the
// line. With OldCreateOrder set the creation handler runs at the end.
void ReadForm(TForm& form, std::string_view description, const TFormBindings& bindings,
              const TResourceResolver& resolver);
void ReadForm(TForm& form, std::string_view description, const TFormBindings& bindings,
              const TResourceResolver& resolver, const TClassRegistry& registry);

}  // namespace forms
