#!/bin/sh
# The compiler launcher of builds that use ccache (CMakeLists.txt puts it in
# place of a plain "ccache"). Ninja runs each compile in the build tree's own
# folder; ccache takes the paths inside that folder as relative to it, and
# leaves out the folder's own name, so the build trees of one checkout (the
# test builds, the release builds of every brand, their libjpeg-turbo)
# share every object they compile alike. The dependency lists the compiler
# writes for Ninja anyway tell ccache what a source includes, which spares it
# a run of the preprocessor on each compile (depend mode).
CCACHE_BASEDIR=$(pwd -P)
CCACHE_NOHASHDIR=1
CCACHE_DEPEND=1
export CCACHE_BASEDIR CCACHE_NOHASHDIR CCACHE_DEPEND
exec ccache "$@"
