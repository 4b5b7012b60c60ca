#pragma once
// Child processes for the benchmarks: revline-server, the bare echo server, redis-server.
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace rl::bench {

class Process {
public:
    // cpu >= 0: the process runs on that core alone (set before it opens its port).
    Process(std::vector<std::string> args, const std::string& portFile = "", int cpu = -1)
        : Process(std::move(args), portFile, cpu >= 0 ? std::vector<int>{cpu} : std::vector<int>{}) {}
    // The process runs on these cores alone (none: anywhere).
    Process(std::vector<std::string> args, const std::string& portFile, const std::vector<int>& cpus) {
        if (!portFile.empty()) std::remove(portFile.c_str());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (pid_ > 0 && !cpus.empty()) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (int cpu : cpus) CPU_SET(cpu, &set);
            sched_setaffinity(pid_, sizeof set, &set);
        }
        for (int i = 0; i < 500 && pid_ > 0 && !portFile.empty() && port_ == 0; ++i) {
            std::ifstream in(portFile);
            int p = 0;
            if (in >> p) port_ = static_cast<std::uint16_t>(p);
            else std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~Process() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    std::uint16_t port() const { return port_; }
    pid_t pid() const { return pid_; }
    // User and system CPU time of the process so far, in seconds.
    double cpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
        std::string field;
        double ticks = 0;
        for (int i = 1; i <= 15 && in >> field; ++i)
            if (i == 14 || i == 15) ticks += std::stod(field);
        return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    // Resident memory of the process in bytes.
    std::size_t residentBytes() const { return statusBytes("VmRSS:"); }
    // Of that, the process's own memory (heap, stacks), without the mapped files and shared
    // libraries whose pages come in as code first runs.
    std::size_t residentAnonBytes() const { return statusBytes("RssAnon:"); }

private:
    std::size_t statusBytes(const std::string& field) const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        std::string key;
        std::size_t kb = 0;
        while (in >> key) {
            if (key == field) {
                in >> kb;
                break;
            }
        }
        return kb * 1024;
    }
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};

// A loopback TCP port nobody listens on right now (for redis-server); 0 when none was found.
inline std::uint16_t FreeTcpPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

}  // namespace rl::bench
