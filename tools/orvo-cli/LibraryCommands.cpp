// Library commands: the adult rule of the category names.
#include "CliCommand.h"

#include "catalog/AdultCategory.h"

#include <cstdio>

namespace {

int adultCommand(const QStringList &arguments)
{
    if (arguments.size() != 1)
        return usageError(QStringLiteral("adult needs one category name"));
    std::puts(isAdultCategory(arguments.first()) ? "true" : "false");
    return 0;
}

const bool registered = registerCliCommands({
    { "adult", "adult NAME  prints true when NAME is an adult category name, else false", adultCommand },
});

} // namespace
