/*
 * Runs a conversion from setup to trailers. Transcode checks that the outputs still exist, sets
 * up, and runs the one-stage or two-stage loop. It then flushes the decoders, writes the trailers
 * and reports a read error recorded during the loop. TranscodeLoop picks an input file on each
 * pass, reads a packet and corrects its timestamps through the per-file InputTsOffset and
 * InputTsScale. It then hands the packet on for decoding or copying, with a work item at the end
 * of each packet. In join mode each input is a segment whose output streams form a group of
 * SegmentSize. EndJoinSegment moves the shared encoders and counters from one segment to the next.
 */
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "engine/CustomFFmpeg.h"
#include "media/FFLogger.h"
#include "media/FFUtils.h"

namespace vek {

void TCustomFFmpeg::Transcode()
{
    // Reset first, so the flag is set only once this run's FinishTranscode has written the
    // trailers.
    TrailersWritten = false;
    try {
        CheckOutputsInPlace(false);
        SetupTranscode();
        if (LoopStagesUsed == 2) {
            RunTwoStageLoop();
        } else {
            TranscodeLoop();
        }
        // Copied before FinishTranscode, which ends by releasing the tables.
        const std::string readError = Tables.ReadError;
        FinishTranscode();
        CheckOutputsInPlace(true);
        // The outputs are complete up to the failed read; the run still reports the error.
        if (!readError.empty()) {
            throw FFmpegException(readError);
        }
    } catch (...) {
        // Every failure releases the tables and rethrows the same exception.
        ReleaseTables();
        throw;
    }
}

// Returns true when Segment is the last input. Output stream k of segment s sits at index s *
// SegmentSize + k.
bool TCustomFFmpeg::EndJoinSegment(int Segment)
{
    const TInputFile& file = Tables.InputFiles[static_cast<size_t>(Segment)];
    for (int k = 0; k < file.NbStreams; ++k) {
        const int index = file.IstIndex + k;
        TInputStream& ist = Tables.InputStreams[static_cast<size_t>(index)];
        if (ist.DecodingNeeded) {
            // A null packet drains the decoder, and flushing readies it for the next segment's
            // packets. Flushed stops FinishTranscode from draining it again.
            route_input_packet(index, nullptr);
            ff::avcodec_flush_buffers(ist.Decoder.get());
            ist.Flushed = true;
        }
    }
    const int size = Tables.SegmentSize;
    auto& osts = Tables.OutputStreams;
    // All segments share the first segment's encoders. Encoders that cannot be flushed are
    // reopened by the encoding paths; copied streams have none.
    const bool last = Segment >= InputCount - 1;
    // Only the first group owns opened encoders, and they are left as they are after the last
    // segment.
    for (int k = 0; k < size && k < static_cast<int>(osts.size()) && !last; ++k) {
        TOutputStream& first = osts[static_cast<size_t>(k)];
        if (!first.EncoderOpened) {
            continue;
        }
        if (first.Enc->codec->capabilities & AV_CODEC_CAP_ENCODER_FLUSH) {
            ff::avcodec_flush_buffers(first.Enc);
        } else {
            // A drained encoder takes no more frames: it is opened again with the same settings.
            const std::int64_t extra = ExtraSize;
            const AVRational muxerBase = first.St->time_base; // chosen when the header was written
            // Closing forgets the channel layout: it is given again.
            AVChannelLayout layout{};
            ff::av_channel_layout_copy(&layout, &first.Enc->ch_layout);
            CloseOpenedCodec(first.Enc, true);
            ff::av_channel_layout_copy(&first.Enc->ch_layout, &layout);
            ff::av_channel_layout_uninit(&layout);
            OpenEncoder(first, k);
            first.St->time_base = muxerBase;
            ExtraSize = extra;
        }
        // Later groups share this encoder, so they are marked opened. With size 2 and 6 streams, k
        // = 0 marks 2 and 4.
        for (size_t n = static_cast<size_t>(k + size); n < osts.size(); n += static_cast<size_t>(size)) {
            osts[n].EncoderOpened = true;
        }
    }
    // Each group takes its predecessor's counters. Ascending order means each copy reads a group
    // already updated, so every later group ends with the first group's values.
    for (size_t k = 0; k + static_cast<size_t>(size) < osts.size(); ++k) {
        osts[k + static_cast<size_t>(size)].FrameNumber = osts[k].FrameNumber;
        osts[k + static_cast<size_t>(size)].SyncOpts = osts[k].SyncOpts;
        osts[k + static_cast<size_t>(size)].SoundBegun = osts[k].SoundBegun;
        osts[k + static_cast<size_t>(size)].CurrentPts = osts[k].CurrentPts;
        osts[k + static_cast<size_t>(size)].LastDts = osts[k].LastDts;
    }
    double endTime = 0;
    // Ends this segment's group as inactive and takes its furthest output position in seconds.
    // CurrentPts 90000 in a 1/90000 base gives 1.0 s.
    const size_t first = static_cast<size_t>(Segment) * static_cast<size_t>(size);
    for (size_t k = first; k < first + static_cast<size_t>(size) && k + static_cast<size_t>(size) < osts.size(); ++k) {
        endTime = std::max(endTime, static_cast<double>(osts[k].CurrentPts) * av_q2d(osts[k].St->time_base));
        osts[k].Active = false;
    }
    if (Segment >= InputCount - 1) {
        return true;
    }
    // The next segment's timestamps start after this one's: 1.0 s adds 1000000 µs to its offset.
    InputTsOffset[static_cast<size_t>(Segment + 1)] += std::llround(endTime * 1000000);
    return false;
}

void TCustomFFmpeg::TranscodeLoop()
{
    // Marks the files whose last read returned EAGAIN; noPacketCount counts those marks.
    std::array<bool, MAX_FILES> noPacket{};
    int noPacketCount = 0;
    int segment = 0;
    TPacketPtr packet(ff::av_packet_alloc());
    if (!packet) {
        throw FFmpegException("av_packet_alloc failed");
    }
    auto& osts = Tables.OutputStreams;
    auto& ists = Tables.InputStreams;

    // The reading stage of two leaves the pause to the output side, which it cannot run ahead
    // of by more than the queue; nor does it look at the outputs (only one input is read).
    const bool reader = LoopQueue != nullptr;
    while (!StopRequested) {
        if (!reader) {
            PauseGate();
        }
        if (StopRequested) {
            break;
        }
        int fileIndex = -1;
        // Join reads only the current segment and ends the run once any of its streams reaches its
        // frame limit.
        if (Join) {
            fileIndex = segment;
            for (int k = 0; k < Tables.SegmentSize; ++k) {
                const TOutputStream& ost = osts[static_cast<size_t>(segment * Tables.SegmentSize + k)];
                if (ost.FrameNumber >= MaxFrames[static_cast<size_t>(ost.Enc->codec_type)]) {
                    fileIndex = -1;
                    break;
                }
            }
        } else if (reader) {
            // Nothing breaks this loop, so the last output stream whose input is still readable
            // picks the file.
            for (const TOutputStream& ost : osts) {
                const TInputStream& ist = ists[static_cast<size_t>(ost.SourceIndex)];
                if (!ist.PastRecordingTime && !noPacket[static_cast<size_t>(ist.FileIndex)] &&
                    !Tables.InputFiles[static_cast<size_t>(ist.FileIndex)].EofReached) {
                    fileIndex = ist.FileIndex;
                }
            }
        } else {
            // Otherwise the lagging file is read: with InputSync the smallest input Pts, else the
            // smallest output position. Outputs at 2.0 s and 1.5 s pick the 1.5 s stream's file.
            // Any stream at its frame limit ends the run, even one whose input has ended.
            double smallestInput = 1e100;
            double smallestOutput = 1e100;
            for (const TOutputStream& ost : osts) {
                const TInputStream& ist = ists[static_cast<size_t>(ost.SourceIndex)];
                if (ist.PastRecordingTime || noPacket[static_cast<size_t>(ist.FileIndex)]) {
                    continue;
                }
                if (!Tables.InputFiles[static_cast<size_t>(ist.FileIndex)].EofReached) {
                    const double inputPosition = static_cast<double>(ist.Pts);
                    const double outputPosition = static_cast<double>(ost.CurrentPts) * av_q2d(ost.St->time_base);
                    if (inputPosition < smallestInput) {
                        smallestInput = inputPosition;
                        if (InputSync) {
                            fileIndex = ist.FileIndex;
                        }
                    }
                    if (outputPosition < smallestOutput) {
                        smallestOutput = outputPosition;
                        if (!InputSync) {
                            fileIndex = ist.FileIndex;
                        }
                    }
                }
                if (ost.FrameNumber >= MaxFrames[static_cast<size_t>(ost.Enc->codec_type)]) {
                    fileIndex = -1;
                    break;
                }
            }
        }
        if (fileIndex < 0) {
            // With no file left, the run ends unless files are only blocked by EAGAIN. In that
            // case the marks are cleared and the loop retries after 10 ms.
            if (Join || noPacketCount == 0) {
                break;
            }
            noPacket.fill(false);
            noPacketCount = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // The size limit checks only the first output's current write position.
        if (LimitFileSize != 0 && OutputFiles[0]->pb && ff::avio_seek(OutputFiles[0]->pb, 0, SEEK_CUR) > LimitFileSize) {
            break;
        }

        AVFormatContext* ic = InputFiles[static_cast<size_t>(fileIndex)];
        const int readResult = ReadInputPacket(fileIndex, packet.get());
        // The file is left out of selection until a packet is read or every blocked file has
        // waited.
        if (readResult == AVERROR(EAGAIN)) {
            noPacket[static_cast<size_t>(fileIndex)] = true;
            ++noPacketCount;
            continue;
        }
        if (readResult < 0) {
            // A source that failed to read (a damaged disc) ends like one that ended: what was
            // converted is kept, and the run reports the error once the outputs are closed.
            if (ic->pb && ic->pb->error < 0 && ic->pb->error != AVERROR_EOF && Tables.ReadError.empty()) {
                Tables.ReadError = ErrorText(ic->url ? ic->url : "", ic->pb->error);
            }
            // Outside join mode the other inputs go on unless Shortest ends the run at the first
            // ended input; in join mode the next segment begins.
            Tables.InputFiles[static_cast<size_t>(fileIndex)].EofReached = true;
            if (!Join) {
                if (Shortest) {
                    break;
                }
                continue;
            }
            if (EndJoinSegment(segment)) {
                break;
            }
            ++segment;
            continue;
        }
        noPacket.fill(false);
        noPacketCount = 0;
        if (PacketDump) {
            ff::av_pkt_dump_log2(nullptr, AV_LOG_DEBUG, packet.get(), HexDump ? 1 : 0,
                                 ic->streams[packet->stream_index]);
        }

        const TInputFile& file = Tables.InputFiles[static_cast<size_t>(fileIndex)];
        if (packet->stream_index < file.NbStreams &&
            !ists[static_cast<size_t>(file.IstIndex + packet->stream_index)].Discard) {
            const int istIndex = file.IstIndex + packet->stream_index;
            TInputStream& ist = ists[static_cast<size_t>(istIndex)];
            const AVRational tb = ist.St->time_base;
            // The per-file offset is in microseconds. 1000000 becomes 90000 ticks in a 1/90000
            // base.
            const std::int64_t offset = ff::av_rescale_q(InputTsOffset[static_cast<size_t>(fileIndex)], AV_TIME_BASE_Q, tb);
            if (packet->dts != AV_NOPTS_VALUE) {
                packet->dts += offset;
            }
            if (packet->pts != AV_NOPTS_VALUE) {
                packet->pts += offset;
            }
            // A scale of 0 means none; it applies after the offset, so it scales the offset too.
            const double scale = InputTsScale[static_cast<size_t>(fileIndex)][static_cast<size_t>(packet->stream_index)];
            if (scale != 0) {
                if (packet->pts != AV_NOPTS_VALUE) {
                    packet->pts = std::llround(static_cast<double>(packet->pts) * scale);
                }
                if (packet->dts != AV_NOPTS_VALUE) {
                    packet->dts = std::llround(static_cast<double>(packet->dts) * scale);
                }
            }
            // Only for formats that allow discontinuities. A jump past the threshold, or back
            // behind Pts, is absorbed into the file's offset unless CopyTs. With a 10 s threshold,
            // a packet at 100 s where 5 s was expected gives delta 95 s and lowers the offset by
            // 95000000.
            if (packet->dts != AV_NOPTS_VALUE && ist.NextPts != AV_NOPTS_VALUE &&
                (ic->iformat->flags & AVFMT_TS_DISCONT)) {
                const std::int64_t packetDts = ff::av_rescale_q(packet->dts, tb, AV_TIME_BASE_Q);
                const std::int64_t delta = packetDts - ist.NextPts;
                if ((std::llabs(delta) > static_cast<std::int64_t>(DtsDeltaThreshold * 1000000) ||
                     packetDts + 1 < ist.Pts) &&
                    !CopyTs) {
                    InputTsOffset[static_cast<size_t>(fileIndex)] -= delta;
                    if (Verbose >= 3) {
                        FFLogger().LogFmt(this, llVerbose, "timestamp discontinuity %lld, new offset= %lld",
                                          static_cast<long long>(delta),
                                          static_cast<long long>(InputTsOffset[static_cast<size_t>(fileIndex)]));
                    }
                    const std::int64_t shift = ff::av_rescale_q(delta, AV_TIME_BASE_Q, tb);
                    packet->dts -= shift;
                    if (packet->pts != AV_NOPTS_VALUE) {
                        packet->pts -= shift;
                    }
                }
            }
            bool drop = false;
            // Packets without a time stamp are placed where the stream's clock says they are.
            const std::int64_t packetTime = packet->pts != AV_NOPTS_VALUE   ? packet->pts
                                            : packet->dts != AV_NOPTS_VALUE ? packet->dts
                                                                            : ff::av_rescale_q(ist.NextPts == AV_NOPTS_VALUE ? ist.Pts : ist.NextPts, AV_TIME_BASE_Q, tb);
            // Packets at or past StartTime + RecordingTime are dropped, and the stream is no
            // longer chosen by the selection.
            if (RecordingTime != INT64_MAX &&
                ff::av_compare_ts(packetTime, tb, RecordingTime + StartTime, AV_TIME_BASE_Q) >= 0) {
                ist.PastRecordingTime = true;
                drop = true;
            }
            // After a routing failure no packet-end item is sent: a fatal one ends the loop, and
            // any other skips to the next pass.
            if (!drop && !route_input_packet(istIndex, packet.get())) {
                ff::av_packet_unref(packet.get());
                TLoopWork failure;
                failure.Kind = lwError;
                failure.Fatal = ExitOnError;
                failure.Text = FormatText("Error while decoding stream #%d.%d (%s)", ist.FileIndex, ist.StreamIndex,
                                          MediaTypeName(ist.St->codecpar->codec_type).c_str());
                DeliverWork(failure);
                if (failure.Fatal) {
                    return; // the output side ends the run there
                }
                continue;
            }
        }
        // Discarded streams and dropped packets still send a packet-end item.
        ff::av_packet_unref(packet.get());
        TLoopWork packetEnd;
        packetEnd.Kind = lwPacketEnd;
        packetEnd.FileIndex = fileIndex;
        DeliverWork(packetEnd);
    }
}

// Packets queued ahead are returned in order, with 0, before the demuxer is read again.
int TCustomFFmpeg::ReadInputPacket(int FileIndex, AVPacket* Packet)
{
    std::deque<TPacketPtr>& ahead = InputReadAhead[static_cast<size_t>(FileIndex)];
    if (ahead.empty()) {
        return ff::av_read_frame(InputFiles[static_cast<size_t>(FileIndex)], Packet);
    }
    ff::av_packet_move_ref(Packet, ahead.front().get());
    ahead.pop_front();
    return 0;
}

void TCustomFFmpeg::CheckOutputsInPlace(bool written)
{
    for (int j = 0; j < OutputCount; ++j) {
        const std::string& name = OutputFileNames[static_cast<size_t>(j)];
        std::error_code error;
        // Only outputs on disk are checked; a filesystem error counts as the file being there.
        if (OutputOnDisk[static_cast<size_t>(j)] && !std::filesystem::exists(name, error) && !error) {
            Finished = false;
            throw FFmpegException(name + (written ? ": the output file was removed while it was being written"
                                                  : ": the output file was removed before its conversion began"));
        }
    }
}

void TCustomFFmpeg::FinishTranscode()
{
    for (size_t k = 0; k < Tables.InputStreams.size(); ++k) {
        // Drains decoders that a join segment did not already flush.
        if (Tables.InputStreams[k].DecodingNeeded && !Tables.InputStreams[k].Flushed) {
            route_input_packet(static_cast<int>(k), nullptr);
        }
    }
    EndChaptersWithContent();
    for (int j = 0; j < OutputCount; ++j) {
        // In join mode every segment writes into the first output, so only it gets a trailer.
        if (Join && j > 0) {
            break;
        }
        const int result = ff::av_write_trailer(OutputFiles[static_cast<size_t>(j)]);
        if (result < 0) {
            throw FFmpegException(ErrorText("av_write_trailer()", result));
        }
    }
    TrailersWritten = true;
    ReportProgress(true, -1);
    CloseOpenedCodecs();
    // A stopped run writes its trailers but is not reported finished.
    Finished = !StopRequested;
    ReleaseTables();
}

} // namespace vek
