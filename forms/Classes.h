// The component model: objects, owned components, component state and the
// notification after a stored form has been read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace forms {

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

enum ComponentStateFlag : std::uint32_t {
    csLoading = 0x01,    // being read from a stored form
    csDesigning = 0x02,  // hosted in a form designer
    csDestroying = 0x04,
};

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // A number for the program's own use.
    int Tag = 0;

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

    TComponent* Owner() const { return owner_; }
    // Owned components, in the order they were created.
    const std::vector<TComponent*>& Components() const { return components_; }
    TComponent* FindComponent(const std::string& name) const;

    std::uint32_t ComponentState() const { return state_; }
    bool InState(ComponentStateFlag flag) const { return (state_ & flag) != 0; }

    // Reading of a stored form: the reader sets csLoading on each component
    // it creates, and calls Loaded on each, in creation order, once the whole
    // form has been read.
    void BeginLoading() { state_ |= csLoading; }
    void SetDesigning(bool designing);
    virtual void Loaded();

protected:
    // Marks the component as going away (csDestroying), for code that runs
    // while its destructors do.
    void Destroying() { state_ |= csDestroying; }
    // Destroys the owned components now, the last created first; a
    // destructor that needs them gone while the object is still whole calls
    // this first.
    void DestroyComponents();

private:
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    std::string name_;
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::uint32_t state_ = 0;
};

}  // namespace forms
