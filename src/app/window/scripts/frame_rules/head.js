// The rules every frame's page script builds at its first use of them: the
// link rules, the sign-in rules and the subframe link bridge. The web process
// evaluates this text in a frame only then, so that a page of many frames
// does not compile it in every one. Its value is the builders.
'use strict';
({
