/*
*/
//#generated one
//#end

x = 2;
//#generated two
//#end

y = 3;
//#generated three
//#end

var z;
//#generated four
USETEXTLINKS = 1 
//#end
var late;
