#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float f_theta;
void main() {
    vec2 d = v_texCoord - vec2(0.5);
    float angle = atan(d.x, d.y);
    if (angle < 0.0) angle += 6.2831853;
    vec4 c = texture2D(u_texture, v_texCoord) * v_fragmentColor;
    gl_FragColor = angle < f_theta ? vec4(c.rgb * 0.4, c.a) : c;
}
