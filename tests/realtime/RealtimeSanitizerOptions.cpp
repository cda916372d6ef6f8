// What RealtimeSanitizer does with a finding in a program linked with it for the tests
// (cmake/VelqRealtimeSanitizer.cmake): write it, symbolised, to a file in the build's report
// folder and go on, so that one run collects every unsafe call on the audio path. The test
// "realtime.reports" judges them against tools/sanitizers/rtsan-allowed.txt once the other
// tests are done. RTSAN_OPTIONS, read after these options, may change them; the environment
// variable VELQ_RTSAN_REPORTS names another folder, or "stderr".
#include <cstdlib>
#include <string>

extern "C" const char* __rtsan_default_options();
extern "C" void __sanitizer_set_report_path(const char* path);

extern "C" const char* __rtsan_default_options()
{
    return VELQ_RTSAN_DEFAULT_OPTIONS;
}

namespace
{
// RTSan leaves the common flag log_path unused, so the report file is set here, before main.
const bool reportPathSet = []
{
    const char* chosen = std::getenv("VELQ_RTSAN_REPORTS");
    const std::string folder = chosen != nullptr && *chosen != 0 ? chosen : VELQ_RTSAN_REPORTS;
    if (folder != "stderr")
        __sanitizer_set_report_path((folder + "/report").c_str());
    return true;
}();
} // namespace
