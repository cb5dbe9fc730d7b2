/*
	Generated
*/
function a()
{
//#generated one
  x = 1
//#end
}
//#generated two
//#end

var b;
//#generated three
//#end
