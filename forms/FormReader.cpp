/*
 * Turns a parsed description into live components on a form. ReadForm parses the text, and
 * FormBuilder creates each nested object through the class registry, names it, binds it to a form
 * field and gives controls their parent. It then runs the registered property setters with a
 * TReader that resolves handler names and picture resources. Each component, the form first, is
 * put in loading state when it is taken up and receives Loaded only after the whole tree has been
 * applied; OldCreateOrder then triggers the creation handler. Failures surface as EReadError
 * carrying the description line.
 */
#include "FormReader.h"

#include "ClassRegistry.h"
#include "Control.h"
#include "Form.h"
#include "Picture.h"
#include "WinControl.h"

namespace forms {

const std::any* TFormBindings::FindHandler(const std::string& name) const
{
    auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : &it->second;
}

bool TFormBindings::AssignField(const std::string& name, TComponent* component) const
{
    auto it = fields_.find(name);
    // A name the form did not declare as a field is accepted: the component is still created and
    // owned, and only nothing is assigned.
    if (it == fields_.end()) return true;
    return it->second(component);
}

void TReader::LoadPicture(TPicture& picture, const std::string& name) const
{
    // A missing resolver and a resolver that returns no bytes end in the same error, so an empty
    // built-in file cannot be loaded.
    const std::span<const std::uint8_t> bytes = resolver_ ? resolver_(name) : std::span<const std::uint8_t>{};
    if (bytes.empty()) throw EReadError("The picture '" + name + "' is not built into the program");
    picture.LoadFromBytes(bytes);
}

namespace {

class FormBuilder {
public:
    FormBuilder(TForm& form, const TFormBindings& bindings, const TResourceResolver& resolver,
                const TClassRegistry& registry)
        : form_(form), bindings_(bindings), registry_(registry), reader_(bindings, resolver)
    {
    }

    void Read(const TStoredObject& root)
    {
        // An unregistered root class falls back to TForm's properties. A registered one must
        // derive from TForm, and its own property table is then used.
        std::string rootClass = "TForm";
        if (registry_.Find(root.className)) {
            if (!registry_.InheritsFrom(root.className, "TForm"))
                Fail(root.line, "the description's root '" + root.className + "' is not a form");
            rootClass = root.className;
        }
        // Loading state is entered before any property is applied and is paired with the Loaded
        // pass at the end of Read.
        form_.BeginLoading();
        loaded_.push_back(&form_);
        // An unnamed root leaves the form's existing name untouched.
        if (!root.name.empty()) form_.SetName(root.name);
        Apply(form_, rootClass, root);
        for (const TStoredObject& child : root.children) ReadChild(child, &form_);
        // Every component hears that the whole description has been read,
        // the form first, then the others in creation order.
        for (TComponent* component : loaded_) component->Loaded();
    }

private:
    [[noreturn]] static void Fail(int line, const std::string& what)
    {
        throw EReadError("Form description, line " + std::to_string(line) + ": " + what);
    }

    void ReadChild(const TStoredObject& object, TComponent* enclosing)
    {
        const TComponentClass* componentClass = registry_.Find(object.className);
        if (!componentClass) Fail(object.line, "class " + object.className + " not found");
        if (!componentClass->create) Fail(object.line, "class " + object.className + " cannot be created here");
        // The duplicate check covers every component the form already owns, including those
        // created earlier in this same read; unnamed objects skip it.
        if (!object.name.empty() && form_.FindComponent(object.name))
            Fail(object.line, "a component named " + object.name + " already exists");

        // Owned by the form from the start, so a failure further on frees it.
        TComponent* component = componentClass->create(&form_);
        component->BeginLoading();
        component->SetName(object.name);
        // Its place in loaded_ is taken here, before its children are read, so Loaded reaches
        // parents before children.
        loaded_.push_back(component);
        if (!bindings_.AssignField(object.name, component))
            Fail(object.line, "the form's field " + object.name + " does not take a " + object.className);
        // Only controls get a parent. A non-visual component stays merely owned, and a control
        // nested inside one fails below because its enclosing component is not windowed.
        if (auto* control = dynamic_cast<TControl*>(component)) {
            auto* parent = dynamic_cast<TWinControl*>(enclosing);
            if (!parent) Fail(object.line, "control " + object.name + " lies in no windowed control");
            control->SetParent(parent);
        }
        // Properties are applied after SetParent, so each setter sees the control already on its
        // parent.
        Apply(*component, object.className, object);
        for (const TStoredObject& child : object.children) ReadChild(child, component);
    }

    void Apply(TComponent& component, const std::string& className, const TStoredObject& object)
    {
        for (const TStoredProperty& property : object.properties) {
            const TPropertySetter* setter = registry_.FindProperty(className, property.name);
            // The location names the object, or its class when the object is unnamed, for example
            // "btnPlay.Caption".
            const std::string where = (object.name.empty() ? className : object.name) + "." + property.name;
            if (!setter) Fail(property.line, "class " + className + " has no property " + property.name);
            // Any std::exception from a setter, including TReader's own EReadError, is rethrown as
            // EReadError prefixed with the property's line and location.
            try {
                (*setter)(component, property.value, reader_);
            } catch (const std::exception& e) {
                Fail(property.line, where + ": " + e.what());
            }
        }
    }

    TForm& form_;
    const TFormBindings& bindings_;
    const TClassRegistry& registry_;
    TReader reader_;
    // Every component taken up in this read, the form first, in creation order.
    std::vector<TComponent*> loaded_;
};

}  // namespace

void ReadForm(TForm& form, std::string_view description, const TFormBindings& bindings,
              const TResourceResolver& resolver, const TClassRegistry& registry)
{
    const TStoredObject root = ParseFormText(description);
    FormBuilder(form, bindings, resolver, registry).Read(root);
    // This runs only after every Loaded call; with the flag clear, nothing here runs the creation
    // handler.
    if (form.OldCreateOrder()) form.DoCreate();
}

void ReadForm(TForm& form, std::string_view description, const TFormBindings& bindings,
              const TResourceResolver& resolver)
{
    // Uses the process-wide class registry.
    ReadForm(form, description, bindings, resolver, TClassRegistry::Global());
}

}  // namespace forms
