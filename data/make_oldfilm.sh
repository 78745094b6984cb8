#!/bin/sh
# Makes data/oldfilm.dat, the film clip of the Old Film effect: four seconds
# of warm near-white film with grain, dust specks, a soft vignette and
# brightness flicker, all from lavfi sources. The effect multiplies every
# frame by the clip, so white leaves the picture as it is and dark spots
# darken it. Run once; the output is committed.
#
# Usage: data/make_oldfilm.sh [OUTPUT]   (default: oldfilm.dat beside this script)
set -eu
out=${1:-$(dirname "$0")/oldfilm.dat}

# Dust: rare dark pixels, fresh in every frame, picked by a hash of the
# position and the frame number (geq's own random() repeats per slice);
# grain: temporal noise on the brightness; flicker: the brightness swung by
# two incommensurate waves per frame.
ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i "color=c=0xF2EADB:s=480x270:r=25:d=4" \
  -vf "format=yuv420p,\
geq=lum='st(0,abs(mod(sin(X*12.9898+Y*78.233+N*4.7113)*43758.5453,1)));if(lt(ld(0),0.0007),30+ld(0)*90000,lum(X,Y))':cb='cb(X,Y)':cr='cr(X,Y)',\
noise=c0s=12:c0f=t,\
vignette=angle=PI/8,\
eq=brightness='0.025*sin(n*2.3)+0.015*sin(n*5.7)':eval=frame" \
  -an -c:v mpeg4 -q:v 8 -g 25 -f matroska "$out"
ls -l "$out"
