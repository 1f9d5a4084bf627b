#include "components/one_instance/OneInstance.h"

#include "forms/Application.h"

namespace components {

TOneInstance::TOneInstance(forms::TComponent* AOwner) : TComponent(AOwner), active_(true) {}

void TOneInstance::Loaded()
{
    TComponent::Loaded();
    // The check is made once; a later notification changes nothing.
    if (objectTaken_ || !forms::Application) return;

    const std::string name = forms::Application->Title().substr(0, kMaxNameLength);
    platform::NamedObjectResult result = platform::Current().OpenNamedObject(name);
    instanceObject_ = std::move(result.object);
    if ((result.alreadyExisted || !instanceObject_) && active_) forms::Application->Terminate();
    objectTaken_ = true;
    if (!instanceObject_) return;
    if (!result.alreadyExisted) {
        // This copy holds the name: a later start asks it to come forward.
        instanceObject_->AnswerCalls([] {
            if (forms::Application) forms::Application->BringToFront();
        });
    } else if (active_) {
        // A player who starts the launcher again usually cannot see the one
        // that runs (minimised, behind the game's other windows): show it
        // before this copy quietly ends.
        instanceObject_->CallHolder();
    }
}

}  // namespace components
