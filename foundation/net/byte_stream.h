// foundation/net/byte_stream.h: where a transfer's bytes go to and come from.
//
// The clients never hold a whole body themselves: a download writes into an IByteSink as
// the bytes arrive, an upload reads from an IByteSource of known length. The string
// implementations serve callers that want the body in memory (feeds, small uploads).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qs {

// IByteSink receives a body in pieces. Write may throw; the transfer then fails with that
// exception.
class IByteSink {
public:
  virtual ~IByteSink() = default;
  virtual void Write(std::string_view bytes) = 0;
  // Expect tells, before the first Write, how many bytes the body announced; a sink that
  // keeps the body may make room for them at once.
  virtual void Expect(std::size_t /*size*/) {}
};

// IByteSource supplies an upload. Read fills at most `size` bytes and returns how many it
// gave (0 at the end); Size is the total it will give; Rewind starts it over, which a
// transfer needs when the server asks for credentials or redirects after the body was sent.
class IByteSource {
public:
  virtual ~IByteSource() = default;
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
  virtual std::int64_t Size() const = 0;
  virtual void Rewind() = 0;
};

// TStringSink appends everything it receives to a string.
class TStringSink : public IByteSink {
public:
  void Write(std::string_view bytes) override { fData.append(bytes); }
  void Expect(std::size_t size) override { fData.reserve(fData.size() + size); }
  const std::string& Data() const { return fData; }

private:
  std::string fData;
};

// TStringSource reads from bytes that the caller keeps alive for the whole transfer.
class TStringSource : public IByteSource {
public:
  explicit TStringSource(std::string_view data) : fData(data) {}
  std::size_t Read(char* buffer, std::size_t size) override;
  std::int64_t Size() const override { return static_cast<std::int64_t>(fData.size()); }
  void Rewind() override { fPosition = 0; }

private:
  std::string_view fData;
  std::size_t fPosition = 0;
};

} // namespace qs
