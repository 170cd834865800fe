// Settings shared by programs that run at once: a read while another program
// saves gets one whole value, and a save the next load would refuse is itself
// refused, so the stored settings survive it.

#include "settings/CRegister.h"

#include "ProbeProcess.h"
#include "RegistryFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace strovane {
namespace {

using namespace registry;
using test::RegistryFixture;
using test::runProcess;

const std::string Section = "\\Software\\Halvorix\\strovane";

using SettingsRace = RegistryFixture;

TEST_F(SettingsRace, AReadWhileAnotherProgramSavesGetsOneWholeValue) {
    // The value changes length with every save, so a size from one version
    // and data from the next shows as a default or a torn text.
    CRegister reg;
    ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, Section, "outpath folder", "ten chars!"));
    const std::string stop = (m_temp / "stop").string();
    test::ProbeResult writer;
    std::thread saving([&] {
        writer = runProcess({REGISTRY_PROBE, "alternate", Section, "outpath folder", stop});
    });
    const test::ProbeResult reader =
        runProcess({REGISTRY_PROBE, "readmany", Section, "outpath folder", "3000"});
    std::ofstream{stop};
    saving.join();
    EXPECT_EQ(writer.exitCode, 0);
    EXPECT_EQ(reader.exitCode, 0);
    EXPECT_EQ(reader.output, "") << "answers that were neither saved value";
}

TEST_F(SettingsRace, ASaveTheNextLoadWouldRefuseIsRefusedAndTheStoreKept) {
    CRegister reg;
    ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, Section, "format folder", "Png"));
    const std::string before = readFile(machineFile());
    for (const std::size_t size : {std::size_t{1} << 20, std::size_t{10} << 20}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(
            reg.REGSaveSetting(HKEY_LOCAL_MACHINE, Section, "outpath folder", std::string(size, 'x')));
        EXPECT_TRUE(readFile(machineFile()) == before) << "the store changed"; // not printed: megabytes
    }
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "format folder", "Bmp"), "Png");
    EXPECT_FALSE(std::filesystem::exists(machineFile().string() + ".corrupt"));
    // Just below the limit is still a value like any other.
    const std::string large((1 << 20) - 4096, 'y');
    ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, Section, "outpath folder", large));
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "outpath folder", ""), large);
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "format folder", "Bmp"), "Png");
}

// The pipes a process holds beyond its standard streams, one per line.
const char* const ListPipes =
    "for f in /proc/$$/fd/*; do case ${f##*/} in 0|1|2) ;; *) readlink \"$f\" ;; esac; done | grep pipe:";

std::set<std::string> linesOf(const std::string& text) {
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    return lines;
}

// Tests start processes from two threads at once; a child started by one must
// not inherit the pipe of the other, or that pipe's reader never sees its end.
TEST_F(SettingsRace, AProcessStartedMeanwhileHoldsNoOtherPipe) {
    // Whatever this test was started with, a child inherits as well.
    const std::set<std::string> inherited = linesOf(runProcess({"sh", "-c", ListPipes}).output);
    const std::string gate = (m_temp / "gate").string();
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    test::ProbeResult waiting;
    std::thread first([&] { waiting = runProcess({"sh", "-c", "cat \"$0\"", gate}); });
    // Opening the gate waits for its reader: the first child runs, and its
    // pipe is open in this process.
    const int gateFd = ::open(gate.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(gateFd, 0);
    const test::ProbeResult second = runProcess({"sh", "-c", ListPipes});
    ::close(gateFd);
    first.join();
    EXPECT_EQ(waiting.exitCode, 0);
    std::set<std::string> leaked = linesOf(second.output);
    for (const std::string& pipe : inherited)
        leaked.erase(pipe);
    EXPECT_TRUE(leaked.empty()) << second.output;
}

} // namespace
} // namespace strovane
