// Creates "Probe.Where" and prints the path of the library the loader chose;
// on failure prints the error number and description and exits 1.
#include "DispatchObject.hpp"
#include "RuntimeError.hpp"

#include <iostream>

int main() {
    try {
        std::cout << automation::CreateObject("Probe.Where")->Invoke("Path", {}).AsString() << '\n';
        return 0;
    } catch (const automation::RuntimeError& e) {
        std::cout << "error " << e.Number() << ": " << e.Description() << '\n';
        return 1;
    }
}
