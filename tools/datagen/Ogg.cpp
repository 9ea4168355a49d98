/*
 * Encodes interleaved float samples as an Ogg Vorbis stream held in a string. Samples go to the
 * analyser in chunks, finished blocks become packets, packets fill pages, and each page is
 * appended to the result. The three header packets must come first, and the encoder state is
 * released in reverse order of setup.
 */
#include <vorbis/vorbisenc.h>

#include <cstring>
#include <stdexcept>

#include "Audio.h"

std::string encodeOgg(const Pcm& pcm, double quality, const std::string& serialSeed) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, pcm.channels, pcm.rate, static_cast<float>(quality)) != 0)
    throw std::runtime_error("vorbis: unsupported mode");
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  uint32_t serial = 2166136261u;
  // FNV-1a hash of the seed, so the same seed gives the same stream serial. The mask below keeps
  // it non-negative as an int.
  for (unsigned char c : serialSeed) serial = (serial ^ c) * 16777619u;
  ogg_stream_state stream;
  ogg_stream_init(&stream, static_cast<int>(serial & 0x7FFFFFFF));

  std::string out;
  ogg_page page;
  auto writePage = [&] {
    out.append(reinterpret_cast<const char*>(page.header), page.header_len);
    out.append(reinterpret_cast<const char*>(page.body), page.body_len);
  };
  // Flushed onto pages of their own, since Vorbis audio must begin on a fresh page.
  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  while (ogg_stream_flush(&stream, &page)) writePage();

  const size_t chunk = 4096;
  size_t frames = pcm.frames();
  for (size_t at = 0;; at += chunk) {
    size_t n = at < frames ? std::min(chunk, frames - at) : 0;
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < pcm.channels; ++c) buffer[c][i] = pcm.samples[(at + i) * pcm.channels + c];
    }
    // A count of 0 tells the encoder that the input has ended. The loop therefore stops only after
    // the last blocks are drained.
    vorbis_analysis_wrote(&dsp, static_cast<int>(n));
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) writePage();
      }
    }
    if (n == 0) break;
  }
  while (ogg_stream_flush(&stream, &page)) writePage();
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}
