#include "components/one_instance/OneInstance.h"

#include "forms/Application.h"
#include "platform/common/BrandValues.h"

namespace components {

TOneInstance::TOneInstance(forms::TComponent* AOwner)
    : TComponent(AOwner), active_(true), brandId_(brand::kApplicationId)
{
}

std::string TOneInstance::ObjectName(const std::string& brandId, const std::string& title)
{
    return (brandId + " " + title).substr(0, kMaxNameLength);
}

void TOneInstance::Loaded()
{
    TComponent::Loaded();
    // The check is made once; a later notification changes nothing.
    if (objectTaken_ || !forms::Application) return;

    platform::NamedObjectResult result = platform::Current().OpenNamedObject(
        ObjectName(brandId_, forms::Application->Title()));
    instanceObject_ = std::move(result.object);
    objectTaken_ = true;
    // Without an object nothing tells of another copy; this one runs.
    if (!instanceObject_) return;
    if (result.alreadyExisted && active_) forms::Application->Terminate();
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
