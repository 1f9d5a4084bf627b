/*
 * Owned-component bookkeeping: each component adds itself to its owner's list when constructed and
 * leaves it when destroyed, after first destroying everything it owns; the state bits record
 * loading, designing and destruction.
 */
#include "Classes.h"

#include <algorithm>

namespace forms {

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner)
{
    if (owner_) owner_->InsertComponent(this);
}

TComponent::~TComponent()
{
    state_ |= csDestroying;
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::DestroyComponents()
{
    // Owned components go first, the last created first.
    while (!components_.empty()) {
        TComponent* last = components_.back();
        components_.pop_back();
        // Cleared before the delete so the child's destructor skips RemoveComponent on this owner.
        last->owner_ = nullptr;
        delete last;
    }
}

TComponent* TComponent::FindComponent(const std::string& name) const
{
    // First match in creation order; null when none.
    for (TComponent* c : components_)
        if (c->name_ == name) return c;
    return nullptr;
}

void TComponent::SetDesigning(bool designing)
{
    if (designing)
        state_ |= csDesigning;
    else
        state_ &= ~std::uint32_t(csDesigning);
}

void TComponent::Loaded() { state_ &= ~std::uint32_t(csLoading); }

void TComponent::InsertComponent(TComponent* component) { components_.push_back(component); }

void TComponent::RemoveComponent(TComponent* component)
{
    components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
}

}  // namespace forms
