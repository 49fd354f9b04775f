#pragma once

class CarMechanics;

// What the traffic needs from the merge manager: every car registers when it
// is enabled, and a placed car asks for the merge button to be re-checked.
// The merge manager implements it and installs itself as Current.
class MergeBookkeeping {
public:
    static MergeBookkeeping* Current;
    virtual ~MergeBookkeeping() = default;
    virtual void AddContainer(CarMechanics& car) = 0;
    virtual void CheckMergeValidation() = 0;
};
