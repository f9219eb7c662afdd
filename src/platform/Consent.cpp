/*
 * Reads the stored welcome flag; an absent or non-boolean value counts as no.
 */
#include "platform/Consent.h"

#include "platform/Defaults.h"

namespace Consent {

bool given(const Defaults& defaults) {
    return defaults.boolean(kWelcomeDoneKey).value_or(false);
}

}  // namespace Consent
