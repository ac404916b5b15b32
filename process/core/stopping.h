#pragma once

namespace process {

/// Enters the run's stopping state, for good: from now on no sandbox is made and every process
/// that is started is killed at once. The run enters it before it ends its children and
/// removes its sandboxes, whether it ends normally or by a signal, so nothing new can appear
/// behind the clean-up.
void enter_stopping() noexcept;

/// True once the run is stopping. Cheap: starters may ask before each start.
bool stopping() noexcept;

}  // namespace process
