#pragma once
// While an object of this class lives, the store's error messages of the
// calling thread (StoreSupport::ShowError) go to the log instead of the
// user: a worker that ends a failed run with one message of its own names the
// failure there, and a failure it passes by is not shown at all.

class StilleFouten
{
public:
    StilleFouten();
    ~StilleFouten();
    StilleFouten(const StilleFouten&) = delete;
    StilleFouten& operator=(const StilleFouten&) = delete;
};
