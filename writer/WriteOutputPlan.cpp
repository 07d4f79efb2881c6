#include "writer/WriteOutputPlan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ostream>
#include <streambuf>
#include <string_view>

#include "model/FlightPlan.h"

namespace {

// Writes text with "&", "<" and ">" escaped so the file stays well-formed;
// every other byte, including those above 0x7F, goes out unchanged.
void WriteXmlText(std::ostream& stream, std::string_view text)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* escape = nullptr;
        switch (text[i]) {
        case '&': escape = "&amp;"; break;
        case '<': escape = "&lt;"; break;
        case '>': escape = "&gt;"; break;
        default: continue;
        }
        stream.write(text.data() + start, static_cast<std::streamsize>(i - start));
        stream << escape;
        start = i + 1;
    }
    stream.write(text.data() + start, static_cast<std::streamsize>(text.size() - start));
}

// Fixed point, six decimals, "." whatever the locale; to_chars writes
// "-0.000000" for negative zero and for negatives that round to zero.
void WriteCoordinate(std::ostream& stream, double dValue)
{
    char buffer[400];  // room for the largest double in fixed notation
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, dValue, std::chars_format::fixed, 6);
    if (ec == std::errc())
        stream.write(buffer, ptr - buffer);
    else
        stream.setstate(std::ios::failbit);
}

// A buffered output stream buffer over a POSIX file descriptor that records
// the first write error.
class CFdOutputBuffer : public std::streambuf {
public:
    explicit CFdOutputBuffer(int fd) : m_nFd(fd) { setp(m_buffer, m_buffer + sizeof m_buffer); }
    ~CFdOutputBuffer() override { sync(); }

    bool Failed() const { return m_bFailed; }

protected:
    int_type overflow(int_type ch) override
    {
        if (sync() != 0)
            return traits_type::eof();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }

    int sync() override
    {
        const char* data = pbase();
        std::size_t size = static_cast<std::size_t>(pptr() - pbase());
        while (size > 0 && !m_bFailed) {
            ssize_t written = ::write(m_nFd, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                m_bFailed = true;
                break;
            }
            data += written;
            size -= static_cast<std::size_t>(written);
        }
        setp(m_buffer, m_buffer + sizeof m_buffer);
        return m_bFailed ? -1 : 0;
    }

private:
    int m_nFd;
    bool m_bFailed = false;
    char m_buffer[64 * 1024];
};

// Writes the plan to an open descriptor and closes it; false on any error.
bool WritePlanToFd(const CFlightPlan& plan, int fd, bool bSyncToDisk)
{
    bool bOk;
    {
        CFdOutputBuffer buffer(fd);
        std::ostream stream(&buffer);
        bOk = WriteOutputPlan(plan, stream);
        bOk = buffer.pubsync() == 0 && !buffer.Failed() && bOk;
    }
    if (bOk && bSyncToDisk && ::fsync(fd) != 0)
        bOk = false;
    if (::close(fd) != 0)
        bOk = false;
    return bOk;
}

void WriteLine(std::ostream& stream, int nTabs, std::string_view text)
{
    for (int i = 0; i < nTabs; ++i)
        stream << '\t';
    stream << text << "\r\n";
}

std::string DirectoryOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links so that the file a link points to is replaced, not
// the link. Gives up after as many hops as the kernel allows.
std::string ResolveLinks(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096), '\0');
        ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0)
            break;
        link.resize(static_cast<std::size_t>(n));
        path = link[0] == '/' ? link : DirectoryOf(path) + "/" + link;
    }
    return path;
}

mode_t CurrentUmask()
{
    mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

}  // namespace

void CWaypoint::WriteXml(std::ostream& stream) const
{
    WriteLine(stream, 3, "<Route_Waypoint>");
    stream << "\t\t\t\t<Name>";
    WriteXmlText(stream, m_strName);
    stream << "</Name>\r\n";
    WriteLine(stream, 4, "<Type>Normal</Type>");
    stream << "\t\t\t\t<Latitude>";
    WriteCoordinate(stream, m_dLatitude);
    stream << "</Latitude>\r\n";
    stream << "\t\t\t\t<Longitude>";
    WriteCoordinate(stream, m_dLongitude);
    stream << "</Longitude>\r\n";
    WriteLine(stream, 4, "<Speed>0</Speed>");
    WriteLine(stream, 4, "<Altitude>0</Altitude>");
    WriteLine(stream, 4, "<AltitudeCons>0</AltitudeCons>");
    WriteLine(stream, 4, "<AltitudeRestriction>none</AltitudeRestriction>");
    WriteLine(stream, 3, "</Route_Waypoint>");
}

bool WriteOutputPlan(const CFlightPlan& plan, std::ostream& stream)
{
    WriteLine(stream, 0, "<FLIGHTPLAN>");
    stream << "\t<OriginAirport>";
    WriteXmlText(stream, plan.m_strDeparture);
    stream << "</OriginAirport>\r\n";
    stream << "\t<DestinationAirport>";
    WriteXmlText(stream, plan.m_strDestination);
    stream << "</DestinationAirport>\r\n";
    WriteLine(stream, 1, "<ROUTE>");
    WriteLine(stream, 2, "<LEGS>");
    for (const auto& waypoint : plan.m_waypoints)
        waypoint->WriteXml(stream);
    WriteLine(stream, 2, "</LEGS>");
    WriteLine(stream, 1, "</ROUTE>");
    WriteLine(stream, 0, "</FLIGHTPLAN>");
    stream.flush();
    return static_cast<bool>(stream);
}

bool WriteOutputPlan(const CFlightPlan& plan, std::string path)
{
    if (path.empty())
        return false;
    const std::string target = ResolveLinks(path);

    struct stat st;
    const bool bExists = ::stat(target.c_str(), &st) == 0;

    // Devices and pipes cannot be replaced: write to them directly. A pipe
    // without a reader fails at once rather than blocking the open.
    if (bExists && !S_ISREG(st.st_mode)) {
        int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return false;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return WritePlanToFd(plan, fd, false);
    }

    // A file that could not be opened for writing is not replaced either.
    if (bExists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return false;

    // Everything else goes to a temporary file beside the target that is
    // renamed over it only once it is complete.
    const std::size_t slash = target.rfind('/');
    std::string temp = slash == std::string::npos
        ? "." + target
        : target.substr(0, slash + 1) + "." + target.substr(slash + 1);
    temp += ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);

    // The new file keeps an existing file's permissions and, where allowed,
    // its owner; a new file gets what the umask gives any new file.
    if (bExists) {
        ::fchmod(fd, st.st_mode & 07777);
        [[maybe_unused]] int nIgnored = ::fchown(fd, st.st_uid, st.st_gid);  // refused unless root
    } else {
        ::fchmod(fd, 0666 & ~CurrentUmask());
    }

    if (!WritePlanToFd(plan, fd, true) || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}
