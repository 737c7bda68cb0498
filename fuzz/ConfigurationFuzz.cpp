// The configuration file: any text gives choices and problems by line; a line
// the key-file reader would refuse is caught first, so the file as a whole is
// always read. Its choices combine with an empty command line without harm,
// and entries written into the text read back as written.
#include "ConfigurationFile.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    zt::host::Configuration configuration = zt::host::ParseConfiguration(text);
    for (const zt::host::ConfigurationProblem& problem : configuration.problems)
        ZT_FUZZ_CHECK(problem.line >= 1 && !problem.message.empty());
    zt::host::CombineChoices(configuration, {});

    const zt::host::ConfigurationEntry entries[] = {{"search", "or"}, {"play", "random"}};
    std::string updated = zt::host::SetConfigurationEntries(text, entries);
    zt::host::Configuration reread = zt::host::ParseConfiguration(updated);
    std::string search, play;
    for (const zt::host::Choice& choice : reread.choices) {
        if (choice.name == "--search") search = choice.value;
        if (choice.name == "--play") play = choice.value;
    }
    ZT_FUZZ_CHECK(search == "or" && play == "random");
    return 0;
}
