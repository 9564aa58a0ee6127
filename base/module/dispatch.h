// The dispatch of page calls: a model name, an action and a parameter text
// in, the reply text out. The browser bridge and the command-line driver
// both call these; a failed call throws DispatchError, which the bridge
// turns into a script error in the page.
#pragma once

#include <stdexcept>
#include <string>

namespace orvo {

class DispatchError : public std::runtime_error {
public:
    explicit DispatchError(const std::string& what) : std::runtime_error(what) {}
};

std::string DoOptions(const std::string& modelName, const std::string& action, const std::string& param);
std::string DoBusiness(const std::string& modelName, const std::string& action, const std::string& param);

}  // namespace orvo
