// Audio queues: buffers played and handed back by the pump in the main thread's sleeps, the
// running state and its listeners, the record layout, properties, parameters, and offline
// rendering with its sample encodings and trims; the device clock and the input queue.
#include <AudioToolbox/AudioQueue.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

// Drives output queues through their life and prints what comes back instead of asserting it.
// Queues take their input format from pcm16, which describes packed 16-bit samples with one frame
// per packet. Playback callbacks only record into the static counters below, which the main thread
// polls between sleeps and resets between phases. Offline tests need no waiting: they enqueue
// known samples, render into a second buffer and print chosen samples from it.
static AudioStreamBasicDescription pcm16(double rate, UInt32 channels) {
  AudioStreamBasicDescription f;
  memset(&f, 0, sizeof f);
  f.mSampleRate = rate;
  f.mFormatID = 0x6C70636D;
  f.mFormatFlags = 0xC;
  f.mBytesPerPacket = f.mBytesPerFrame = 2 * channels;
  f.mFramesPerPacket = 1;
  f.mChannelsPerFrame = channels;
  f.mBitsPerChannel = 16;
  return f;
}

// Keeps the first 16 returned buffers in callback order; ncalls goes on counting past that, so it
// may exceed the array's length.
static AudioQueueBufferRef calls[16];
static int ncalls;
static int listener_calls;
static int refill;  // buffers the callback enqueues again

static void output(void *user, AudioQueueRef q, AudioQueueBufferRef b) {
  (void)user;
  if (ncalls < 16) calls[ncalls] = b;
  ncalls++;
  if (refill > 0) {
    refill--;
    // 400 bytes are 100 stereo frames, well within the 1764 bytes that filled allocates for 441
    // frames.
    b->mAudioDataByteSize = 400;
    AudioQueueEnqueueBuffer(q, b, 0, NULL);
  }
}

static void listener(void *user, AudioQueueRef q, AudioQueuePropertyID id) {
  // 9 is neither running nor stopped, so a get that writes nothing shows up in the output.
  // running_of uses the same marker.
  UInt32 running = 9, size = 4;
  AudioQueueGetProperty(q, id, &running, &size);
  printf("listener user %d id %s running %u\n", (int)(intptr_t)user, id == 0x6171726E ? "aqrn" : "?", running);
  listener_calls++;
}

static UInt32 running_of(AudioQueueRef q) {
  UInt32 r = 9, size = 4;
  AudioQueueGetProperty(q, kAudioQueueProperty_IsRunning, &r, &size);
  return r;
}

// Sleeps in short steps until the callback count reaches n or about two seconds pass.
static void wait_calls(int n) {
  // The sleep does more than pace the loop: callbacks arrive during the main thread's sleeps, so a
  // busy loop could not take its place.
  for (int i = 0; i < 200 && ncalls < n; i++) usleep(10000);
}

// Fits only 16-bit stereo queues: a frame is 4 bytes and two samples. 441 frames last 10 ms at
// 44100 Hz.
static AudioQueueBufferRef filled(AudioQueueRef q, UInt32 frames, volatile short value) {
  AudioQueueBufferRef b;
  AudioQueueAllocateBuffer(q, frames * 4, &b);
  short *s = (short *)b->mAudioData;
  for (UInt32 i = 0; i < frames * 2; i++) s[i] = value;
  b->mAudioDataByteSize = frames * 4;
  return b;
}

// The phases share one queue and its three buffers, so their order matters: each one relies on the
// running or stopped state the previous one left, and on its buffers having come back.
static void playback(void) {
  AudioStreamBasicDescription f = pcm16(44100, 2);
  AudioQueueRef q;
  printf("new %d\n", (int)AudioQueueNewOutput(&f, output, NULL, NULL, NULL, 0, &q));
  AudioQueueAddPropertyListener(q, kAudioQueueProperty_IsRunning, listener, (void *)7);
  printf("running before start %u\n", running_of(q));
  AudioQueueBufferRef b[3];
  for (int i = 0; i < 3; i++) b[i] = filled(q, 441, 1000);
  AudioQueueEnqueueBuffer(q, b[0], 0, NULL);
  // Ten times the length of the queued buffer, so a callback that wrongly came before the start
  // would have time to show.
  usleep(100000);
  printf("not called back before the start: %d\n", ncalls == 0);
  AudioQueueStart(q, NULL);
  printf("running after start %u\n", running_of(q));
  // Starts a queue that is already running; the listener count printed next tells whether that
  // counted as a change of state.
  AudioQueueStart(q, NULL);
  printf("second start listener calls %d\n", listener_calls);
  AudioQueueEnqueueBuffer(q, b[1], 0, NULL);
  AudioQueueEnqueueBuffer(q, b[2], 0, NULL);
  wait_calls(3);
  // Comparing the pointers checks the order as well as the number: buffers must come back as they
  // were enqueued, with the one queued before the start first.
  printf("three back in order: %d\n", ncalls == 3 && calls[0] == b[0] && calls[1] == b[1] && calls[2] == b[2]);
  AudioQueuePause(q);
  printf("paused running %u, listener calls %d\n", running_of(q), listener_calls);
  AudioQueueStart(q, NULL);

  // A deferred stop: the last buffer comes back, then the listener.
  ncalls = 0;
  AudioQueueEnqueueBuffer(q, b[0], 0, NULL);
  AudioQueueStop(q, 0);
  printf("deferred stop running %u\n", running_of(q));
  // Polls the running state and not ncalls, because the queue may still be running when the last
  // buffer is handed back. The loop gives up after about two seconds.
  for (int i = 0; i < 200 && running_of(q); i++) usleep(10000);
  printf("after drain: calls %d running %u listener calls %d\n", ncalls, running_of(q), listener_calls);

  // An immediate stop calls nothing back.
  AudioQueueStart(q, NULL);
  ncalls = 0;
  AudioQueueEnqueueBuffer(q, b[1], 0, NULL);
  AudioQueueStop(q, 1);
  printf("immediate stop running %u\n", running_of(q));
  // Leaves time for a late callback to arrive, so that a count of 0 means something.
  usleep(100000);
  printf("immediate stop calls %d\n", ncalls);

  // A callback that re-enqueues keeps the queue going through the sleeps.
  AudioQueueStart(q, NULL);
  ncalls = 0;
  refill = 5;
  // One buffer enqueued here plus five refills by the callback make six calls, the number
  // wait_calls waits for.
  AudioQueueEnqueueBuffer(q, b[2], 0, NULL);
  wait_calls(6);
  printf("refilled calls %d\n", ncalls);

  AudioTimeStamp t;
  AudioQueueGetCurrentTime(q, NULL, &t, NULL);
  // The sample time depends on how long the sleeps took, so only its sign is printed.
  printf("time flags %u rate %.1f advanced %d\n", t.mFlags, t.mRateScalar, t.mSampleTime > 0);
  AudioQueueDispose(q, 1);
  printf("disposed: start %d stop %d free %d\n", (int)AudioQueueStart(q, NULL), (int)AudioQueueStop(q, 1),
         (int)AudioQueueFreeBuffer(q, b[0]));
}

// Reads back what a queue and its buffers store. This queue has no callback and is never started.
static void records(void) {
  AudioStreamBasicDescription f = pcm16(22050, 1);
  AudioQueueRef q;
  AudioQueueNewOutput(&f, NULL, NULL, NULL, NULL, 0, &q);
  AudioQueueBufferRef b;
  AudioQueueAllocateBuffer(q, 0, &b);
  printf("capacity 0: %u data %d descs %u %d\n", b->mAudioDataBytesCapacity, b->mAudioData != NULL,
         b->mPacketDescriptionCapacity, b->mPacketDescriptions == NULL);
  printf("free %d then %d\n", (int)AudioQueueFreeBuffer(q, b), (int)AudioQueueFreeBuffer(q, b));
  AudioQueueAllocateBufferWithPacketDescriptions(q, 64, 3, &b);
  printf("with descriptions: %u %d size %u count %u\n", b->mPacketDescriptionCapacity,
         b->mPacketDescriptions != NULL, b->mAudioDataByteSize, b->mPacketDescriptionCount);

  unsigned char cookie[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, got[10] = {0};
  AudioQueueSetProperty(q, kAudioQueueProperty_MagicCookie, cookie, 10);
  // Asks for 2 of the 10 cookie bytes; got[2] should keep its initial 0 if the getter respects the
  // size passed in.
  UInt32 size = 2;
  AudioQueueGetProperty(q, kAudioQueueProperty_MagicCookie, got, &size);
  printf("cookie size %u bytes %d %d %d\n", size, got[0], got[1], got[2]);
  AudioQueueGetPropertySize(q, kAudioQueueProperty_StreamDescription, &size);
  printf("format size %u\n", size);
  AudioStreamBasicDescription back;
  memset(&back, 0xEE, sizeof back);
  // 8 bytes cover just mSampleRate, the first field, so mFormatID should still hold the 0xEE fill.
  size = 8;
  AudioQueueGetProperty(q, kAudioQueueProperty_StreamDescription, &back, &size);
  printf("format with 8: size %u rate %.0f id untouched %d\n", size, back.mSampleRate, back.mFormatID == 0xEEEEEEEE);
  UInt32 channels = 0;
  size = 4;
  AudioQueueGetProperty(q, kAudioQueueDeviceProperty_NumberChannels, &channels, &size);
  printf("device channels %u\n", channels);

  float v;
  // The three values set here lie outside the usual ranges (volume 0 to 1, pan -1 to 1); reading
  // them back shows whether they are stored as given or limited.
  AudioQueueSetParameter(q, kAudioQueueParam_Volume, 1.5f);
  AudioQueueGetParameter(q, kAudioQueueParam_Volume, &v);
  printf("volume %.2f", v);
  AudioQueueSetParameter(q, kAudioQueueParam_Pan, -2.0f);
  AudioQueueGetParameter(q, kAudioQueueParam_Pan, &v);
  printf(" pan %.2f", v);
  AudioQueueSetParameter(q, kAudioQueueParam_Volume, -1.0f);
  AudioQueueGetParameter(q, kAudioQueueParam_Volume, &v);
  printf(" volume %.2f\n", v);

  AudioQueueTimelineRef tl;
  Boolean disc = 1;
  AudioTimeStamp t;
  printf("timeline %d", (int)AudioQueueCreateTimeline(q, &tl));
  printf(" time %d flags %u sample %.1f disc %d\n", (int)AudioQueueGetCurrentTime(q, tl, &t, &disc), t.mFlags,
         t.mSampleTime, disc);
  UInt32 prepared = 9;
  AudioQueuePrime(q, 0, &prepared);
  printf("prime %u reset %d flush %d\n", prepared, (int)AudioQueueReset(q), (int)AudioQueueFlush(q));
  AudioQueueDispose(q, 1);
}

// ---- offline rendering ----

static int offline_calls;
static void offline_output(void *user, AudioQueueRef q, AudioQueueBufferRef b) {
  (void)user, (void)q, (void)b;
  offline_calls++;
}

// Makes a started queue with 16-bit stereo input at the given rate that renders to `out` instead
// of the device. The caller disposes of it.
static AudioQueueRef offline_queue(double rate, const AudioStreamBasicDescription *out) {
  AudioStreamBasicDescription f = pcm16(rate, 2);
  AudioQueueRef q;
  AudioQueueNewOutput(&f, offline_output, NULL, NULL, NULL, 0, &q);
  AudioQueueSetOfflineRenderFormat(q, out, NULL);
  AudioQueueStart(q, NULL);
  return q;
}

// A buffer of `frames` frames whose left sample is the frame index times `scale` and whose right
// is its negative.
static AudioQueueBufferRef ramp(AudioQueueRef q, UInt32 frames, short scale) {
  AudioQueueBufferRef b;
  AudioQueueAllocateBuffer(q, frames * 4, &b);
  short *s = (short *)b->mAudioData;
  // With scale 10, frame 255 holds 2550 and -2550. The product must stay within a short for the
  // ramp to remain readable.
  for (UInt32 i = 0; i < frames; i++) {
    s[2 * i] = (short)(i * scale);
    s[2 * i + 1] = (short)-(i * scale);
  }
  b->mAudioDataByteSize = frames * 4;
  return b;
}

static void offline(void) {
  AudioStreamBasicDescription out = pcm16(44100, 2);
  AudioQueueRef q = offline_queue(44100, &out);
  AudioQueueBufferRef in1 = ramp(q, 256, 10), in2 = ramp(q, 256, 10), dst;
  AudioQueueAllocateBuffer(q, 4096, &dst);
  AudioQueueEnqueueBuffer(q, in1, 0, NULL);
  AudioQueueEnqueueBuffer(q, in2, 0, NULL);
  offline_calls = 0;
  AudioQueueOfflineRender(q, NULL, dst, 512);
  short *o = (short *)dst->mAudioData;
  // Left samples sit at even indexes: o[510] is frame 255 (2550), o[512] is frame 256, where the
  // second buffer's ramp restarts at 0, and o[1022] is frame 511 (2550 again).
  printf("offline same rate: bytes %u calls %d frame 1 %d %d frame 255 %d frame 256 %d last %d\n",
         dst->mAudioDataByteSize, offline_calls, o[2], o[3], o[510], o[512], o[1022]);
  // Both inputs are used up by now, so this shows what a render reports when nothing is queued.
  AudioQueueOfflineRender(q, NULL, dst, 512);
  printf("then without input: bytes %u\n", dst->mAudioDataByteSize);
  AudioQueueDispose(q, 1);

  out = pcm16(88200, 2);
  q = offline_queue(44100, &out);
  in1 = ramp(q, 4, 100);
  AudioQueueAllocateBuffer(q, 4096, &dst);
  AudioQueueEnqueueBuffer(q, in1, 0, NULL);
  // Four input frames at 44100 Hz last as long as eight at 88200 Hz. The left inputs are 0, 100,
  // 200 and 300, so the printed row shows how the frames between them are filled.
  AudioQueueOfflineRender(q, NULL, dst, 8);
  o = (short *)dst->mAudioData;
  printf("twice the rate: bytes %u left", dst->mAudioDataByteSize);
  for (int i = 0; i < 8; i++) printf(" %d", o[2 * i]);
  printf("\n");
  AudioQueueDispose(q, 1);

  // Trims: frames 100 .. 799 of 1000; a start trim past the end plays nothing.
  out = pcm16(44100, 2);
  q = offline_queue(44100, &out);
  in1 = ramp(q, 1000, 1);
  AudioQueueAllocateBuffer(q, 8192, &dst);
  // 1000 - 100 - 200 leaves 700 frames. With scale 1 each left sample equals its frame index, so
  // the first should be 100 and the last 799.
  AudioQueueEnqueueBufferWithParameters(q, in1, 0, NULL, 100, 200, 0, NULL, NULL, NULL);
  AudioQueueOfflineRender(q, NULL, dst, 2000);
  o = (short *)dst->mAudioData;
  printf("trim 100/200: frames %u first %d last %d\n", dst->mAudioDataByteSize / 4, o[0],
         o[dst->mAudioDataByteSize / 2 - 2]);
  AudioTimeStamp zero;
  memset(&zero, 0, sizeof zero);
  offline_calls = 0;
  // The start trim of 1200 exceeds the 1000 frames; offline_calls tells whether the buffer is
  // still handed back when none of it is played.
  AudioQueueEnqueueBufferWithParameters(q, in1, 0, NULL, 1200, 0, 0, NULL, &zero, NULL);
  AudioQueueOfflineRender(q, NULL, dst, 2000);
  printf("trim 1200: bytes %u calls %d\n", dst->mAudioDataByteSize, offline_calls);

  // A byte size beyond the capacity reads only the capacity.
  in1->mAudioDataByteSize = 0xFFFFFFF0u;
  // The buffer was allocated with 4000 bytes, so at most 1000 frames can come from it, though 2000
  // are asked for.
  AudioQueueEnqueueBuffer(q, in1, 0, NULL);
  AudioQueueOfflineRender(q, NULL, dst, 2000);
  printf("oversized byte size: frames %u\n", dst->mAudioDataByteSize / 4);
  AudioQueueDispose(q, 1);

  // Mono and four channels.
  AudioStreamBasicDescription mono = pcm16(44100, 1), quad = pcm16(44100, 4);
  q = offline_queue(44100, &mono);
  in1 = ramp(q, 4, 100);
  AudioQueueAllocateBuffer(q, 64, &dst);
  // The ramp's frame 1 is 100 and -100, which would average to 0 and look like silence, so it is
  // replaced by a pair with a mean of 200.
  short *s = (short *)in1->mAudioData;
  s[2] = 300, s[3] = 100;  // frame 1: (300 + 100) / 2
  AudioQueueEnqueueBuffer(q, in1, 0, NULL);
  AudioQueueOfflineRender(q, NULL, dst, 4);
  o = (short *)dst->mAudioData;
  printf("mono: bytes %u frame 1 %d\n", dst->mAudioDataByteSize, o[1]);
  AudioQueueDispose(q, 1);
  q = offline_queue(44100, &quad);
  in1 = ramp(q, 4, 100);
  AudioQueueAllocateBuffer(q, 40, &dst);  // room for two 8-byte frames and a half
  AudioQueueEnqueueBuffer(q, in1, 0, NULL);
  AudioQueueOfflineRender(q, NULL, dst, 4);
  // Four samples make a frame here, so o[4] to o[7] are the channels of frame 1, whose stereo
  // input was 100 and -100.
  o = (short *)dst->mAudioData;
  printf("four channels: bytes %u frame 1 %d %d %d %d\n", dst->mAudioDataByteSize, o[4], o[5], o[6], o[7]);
  AudioQueueDispose(q, 1);

  // Encodings: 8-bit unsigned and 16-bit big-endian of 1.0, -1.0, 0 and 0.5.
  AudioStreamBasicDescription u8 = pcm16(44100, 1), be = pcm16(44100, 1);
  // Without the signed flag (0x4) the samples are unsigned; 0xE is pcm16's 0xC plus the big-endian
  // flag (0x2).
  u8.mFormatFlags = 0x8, u8.mBitsPerChannel = 8, u8.mBytesPerFrame = u8.mBytesPerPacket = 1;
  be.mFormatFlags = 0xE;
  // Left and right are equal in each frame, so mixing down to mono keeps the level and only the
  // encoding changes the bytes.
  const short levels[4][2] = {{32767, 32767}, {-32768, -32768}, {0, 0}, {16384, 16384}};
  for (int k = 0; k < 2; k++) {
    q = offline_queue(44100, k == 0 ? &u8 : &be);
    AudioQueueAllocateBuffer(q, 16, &in1);
    memcpy(in1->mAudioData, levels, sizeof levels);
    in1->mAudioDataByteSize = sizeof levels;
    AudioQueueAllocateBuffer(q, 64, &dst);
    AudioQueueEnqueueBuffer(q, in1, 0, NULL);
    AudioQueueOfflineRender(q, NULL, dst, 4);
    unsigned char *c = (unsigned char *)dst->mAudioData;
    printf(k == 0 ? "8-bit unsigned:" : "16-bit big-endian:");
    // Prints raw bytes: one per frame for 8-bit, two for 16-bit with the high byte first, so 16384
    // (0x4000) reads as 64 0.
    for (UInt32 i = 0; i < dst->mAudioDataByteSize; i++) printf(" %d", c[i]);
    printf("\n");
    AudioQueueDispose(q, 1);
  }
}

// Needed only as a callback argument for AudioQueueNewInput.
static void input(void *user, AudioQueueRef q, AudioQueueBufferRef b, const AudioTimeStamp *t, UInt32 n,
                  const AudioStreamPacketDescription *d) {
  (void)user, (void)q, (void)b, (void)t, (void)n, (void)d;
}

// The device's clock before any play, translations between its sample and host times, and the
// input queue that cannot be made without a microphone.
static void device_times(void) {
  AudioStreamBasicDescription f = pcm16(44100, 2);
  AudioQueueRef q;
  AudioQueueNewOutput(&f, output, NULL, NULL, NULL, 0, &q);
  AudioTimeStamp now;
  // The 0xAB fill makes any field the call leaves unwritten stand out in the output.
  memset(&now, 0xAB, sizeof now);
  OSStatus s = AudioQueueDeviceGetCurrentTime(q, &now);
  printf("device time: %d sample %.1f host %llu rate %.1f flags %u\n", (int)s, now.mSampleTime,
         (unsigned long long)now.mHostTime, now.mRateScalar, now.mFlags);
  // Flag 1 marks the sample time as valid and 2 the host time, so the rows cover each alone, both
  // and neither. Sample 22050 is half a second at 44100 Hz.
  static const struct {
    double sample;
    unsigned long long host;
    UInt32 flags;
  } kTimes[] = {{22050, 0, 1}, {0, 250000000ull, 2}, {441, 7, 3}, {5, 5, 0}};
  for (unsigned i = 0; i < sizeof kTimes / sizeof kTimes[0]; i++) {
    AudioTimeStamp in, out;
    memset(&in, 0, sizeof in);
    memset(&out, 0xAB, sizeof out);
    in.mSampleTime = kTimes[i].sample;
    in.mHostTime = kTimes[i].host;
    in.mFlags = kTimes[i].flags;
    s = AudioQueueDeviceTranslateTime(q, &in, &out);
    printf("translate flags %u: %d sample %.1f host %llu flags %u\n", kTimes[i].flags, (int)s, out.mSampleTime,
           (unsigned long long)out.mHostTime, out.mFlags);
  }
  AudioTimeStamp start = now;
  printf("nearest start: %d, sample kept %d; no stamp %d, no queue %d %d\n",
         (int)AudioQueueDeviceGetNearestStartTime(q, &start, 0), start.mSampleTime == now.mSampleTime,
         (int)AudioQueueDeviceGetNearestStartTime(q, NULL, 0), (int)AudioQueueDeviceGetCurrentTime(NULL, &now),
         (int)AudioQueueDeviceTranslateTime((AudioQueueRef)&f, &now, &start));
  AudioQueueDispose(q, 1);
  // Starts as a non-null pointer that is no queue, so the printed value tells whether the failed
  // call cleared it.
  AudioQueueRef in = (AudioQueueRef)&f;
  s = AudioQueueNewInput(&f, input, NULL, NULL, NULL, 0, &in);
  printf("new input: %d, queue %p\n", (int)s, (void *)in);
}

// playback has to run first: it checks ncalls and prints listener_calls on the assumption that
// both start at zero.
int main(void) {
  playback();
  records();
  offline();
  device_times();
  return 0;
}
