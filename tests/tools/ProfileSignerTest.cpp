// The profile signer run as a developer runs it: its usage, the salt it signs with, and what it says
// of a properties file it cannot read.

#include "support/ProgramRun.h"
#include "support/TempDir.h"

#include "Profile/ProfileDocument.h"
#include "Profile/ProfileManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using testing_support::ProgramRun;
using testing_support::RunProgram;
using testing_support::TempDir;

namespace {

// A profile signed with another salt than the one the signer is to use.
std::string StaleProfile()
{
    UserProfile profile("Anna");
    return SaveProfileDocument(profile, "stale");
}

bool SignedWith(const std::filesystem::path& file, const nstd::string& salt)
{
    UserProfile loaded;
    return LoadProfileDocument(TempDir::read(file), loaded, salt);
}

std::string Properties(const std::string& props)
{
    return "<App.Properties><Props><AppTitle>Test</AppTitle>" + props + "</Props></App.Properties>";
}

} // namespace

// The signer signs with the salt the game signs with: the properties' setting, else the game's
// built-in salt. A properties file it cannot read is named with the reason, and no profile is touched.
TEST(ProfileSignerProgram, SignsWithTheGamesSaltAndRefusesPropertiesItCannotRead)
{
    const ProgramRun help = RunProgram(KORVANE_SIGN, { "--help" });
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: korvane-sign --properties PROPERTIES.xml PROFILE.xml...\n", 0), 0u)
        << help.out;

    struct Case {
        const char* name;
        std::optional<std::string> properties; // the file's text; none: no file
        int exitCode;
        std::string err; // how standard error starts, after the properties file's name; empty: silent
        nstd::string salt; // the profile then passes with it; empty: it is left as it was
    };
    const Case cases[] = {
        { "no properties file", std::nullopt, 2, ": cannot be read\n", "" },
        { "properties that do not parse", "<App.Properties><Props>", 2, ": cannot be read: line ", "" },
        { "another kind of file", "<Settings/>", 2,
            ": is no properties file: it has no \"App.Properties\" element\n", "" },
        { "no salt setting", Properties(""), 0, "", ProfileManager::kBuiltInSalt },
        { "a salt setting", Properties("<ProfileSignatureSalt>harbour</ProfileSignatureSalt>"), 0, "",
            "harbour" },
    };
    const std::string stale = StaleProfile();
    for (const Case& c : cases) {
        TempDir dir;
        const std::filesystem::path profile = dir.write("0/Profile.xml", stale);
        const std::string properties = (dir / "properties.xml").string();
        if (c.properties)
            dir.write("properties.xml", *c.properties);
        const ProgramRun run = RunProgram(KORVANE_SIGN, { "--properties", properties, profile.string() });
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        if (c.err.empty())
            EXPECT_EQ(run.err, "") << c.name;
        else
            EXPECT_EQ(run.err.rfind(properties + c.err, 0), 0u) << c.name << ": " << run.err;
        if (c.salt.empty())
            EXPECT_EQ(TempDir::read(profile), stale) << c.name;
        else
            EXPECT_TRUE(SignedWith(profile, c.salt)) << c.name;
    }
}
