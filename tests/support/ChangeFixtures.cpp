#include "support/ChangeFixtures.h"

#include <sstream>

namespace strovane::test {
namespace {

struct Shot {
    const char* source; // a lavfi source, 160x120 at 25 frames a second
    int skip;           // frames of it left out first
    int frames;
};

// Stills, steady motion, zooming, colours shifting, and a cut back to a
// source seen before (at another moment of it).
constexpr Shot Shots[] = {
    {"testsrc", 0, 30},    {"testsrc2", 0, 25},   {"smptebars", 0, 20},
    {"mandelbrot", 0, 30}, {"rgbtestsrc", 0, 20}, {"gradients=speed=0.03", 0, 30},
    {"testsrc2", 100, 25},
};

} // namespace

std::string scenesFixtureArguments(bool noisy) {
    std::ostringstream inputs, graph;
    int i = 0;
    for (const Shot& shot : Shots) {
        const std::string source = shot.source;
        const auto colon = source.find('=');
        inputs << "-f lavfi -i \"" << source << (colon == std::string::npos ? "=" : ":")
               << "s=160x120:r=25\" ";
        graph << '[' << i << "]trim=start_frame=" << shot.skip << ":end_frame=" << shot.skip + shot.frames
              << ",setpts=PTS-STARTPTS,format=yuv420p,setsar=1[s" << i << "];";
        ++i;
    }
    for (int k = 0; k < i; ++k)
        graph << "[s" << k << ']';
    graph << "concat=n=" << i << ":v=1:a=0" << (noisy ? ",noise=alls=16:allf=t" : "") << "[v]";
    // B-frames, as cameras and most encoders make them.
    return inputs.str() + "-filter_complex \"" + graph.str() +
           "\" -map \"[v]\" -c:v libx264 -preset veryfast -bf 3 -pix_fmt yuv420p ";
}

std::vector<int> sceneStarts() {
    std::vector<int> starts;
    int first = 1;
    for (const Shot& shot : Shots) {
        starts.push_back(first);
        first += shot.frames;
    }
    return starts;
}

// Frames 1-20 the square still; 21-35 it moves 3 pixels a frame (the
// overlay counts n from 1 here); 36-55 still again; 56-70 another still.
// Lossy, and a keyframe every 8 frames, so a still is coded afresh now and
// then and its repeats differ by some levels, as in a real recording.
std::string duplicatesFixtureArguments() {
    return "-f lavfi -i smptebars=s=160x120:r=25 -f lavfi -i color=white:s=8x8:r=25 "
           "-f lavfi -i testsrc=s=160x120:r=25 -filter_complex \""
           "[0][1]overlay=x='if(lt(n,21),20,if(lt(n,36),20+3*(n-20),65))':y=56:shortest=1,"
           "trim=end_frame=55,setpts=PTS-STARTPTS,format=yuv420p[a];"
           "[2]trim=end_frame=1,loop=loop=14:size=1,setpts=N/25/TB,format=yuv420p[b];"
           "[a][b]concat=n=2:v=1:a=0[v]\" -map \"[v]\" -c:v libx264 -preset veryfast -bf 3 -g 8 -crf 28 "
           "-pix_fmt yuv420p ";
}

std::vector<int> changedFrames() {
    std::vector<int> frames{1};
    for (int k = 21; k <= 35; ++k)
        frames.push_back(k);
    frames.push_back(56);
    return frames;
}

} // namespace strovane::test
