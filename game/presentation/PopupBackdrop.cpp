/*
 * After each frame's updates, the image takes presses only while its alpha is above zero.
 */
#include "game/presentation/PopupBackdrop.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"

void PopupBackdrop::LateUpdate() {
    if (auto* image = gameObject().GetComponent<engine::Image>())
        image->raycastTarget = image->color.w > 0.f;
}
